#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <vector>

#include "app/trainer_window.h"

namespace {

struct Case {
  int screen, size, origin;
};

constexpr Case kCases[] = {
    {1024, 380, 322},  // the usual screen: the window starts at 322, 292
    {768, 184, 292},   //
    {1023, 380, 321},  // odd remainders are dropped
    {1920, 380, 770},  //
    {380, 380, 0},     // exactly as wide as the window
    {300, 380, -40},   // a screen smaller than the window
    {301, 380, -39},   // negative halves round towards zero, not down
};

TEST(CentredOrigin, DividesTheSpareRoomByTwoTowardsZero) {
  for (const Case& c : kCases) {
    EXPECT_EQ(platform::CentredOrigin(c.screen, c.size), c.origin)
        << "screen " << c.screen << " size " << c.size;
  }
}

using platform::CentredWithFrame;
using platform::FrameExtents;
using platform::MonitorForNewWindow;
using platform::ScreenArea;
using platform::ScreenPoint;

// Two monitors side by side, the right one lower down, and the screen that holds both.
constexpr ScreenArea kLeft{0, 0, 1280, 1024}, kRight{1280, 200, 1024, 768};
constexpr ScreenArea kScreen{0, 0, 2304, 1024};

bool Same(const ScreenArea& a, const ScreenArea& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(MonitorForNewWindow, PrimaryFirstThenThePointersThenTheFirstThenTheScreen) {
  ScreenArea rightPrimary = kRight;
  rightPrimary.primary = true;
  struct Monitors {
    const char* what;
    std::vector<ScreenArea> monitors;
    ScreenPoint pointer;
    ScreenArea want;
    bool pointerDecides;  // a pointer elsewhere could have given another monitor
  };
  const Monitors cases[] = {
      {"the primary one, wherever the pointer is", {kLeft, rightPrimary}, {10, 10}, kRight, false},
      {"none primary: the one under the pointer", {kLeft, kRight}, {1300, 300}, kRight, true},
      {"the pointer on the left one's last column", {kLeft, kRight}, {1279, 0}, kLeft, true},
      {"the pointer on the right one's first column", {kLeft, kRight}, {1280, 200}, kRight, true},
      {"the pointer off every monitor: the first", {kLeft, kRight}, {1300, 100}, kLeft, true},
      {"one monitor, the pointer off it: that one", {kRight}, {10, 10}, kRight, false},
      {"no monitors known: the screen", {}, {1300, 300}, kScreen, false},
  };
  for (const Monitors& c : cases) {
    EXPECT_TRUE(Same(MonitorForNewWindow(c.monitors, c.pointer, kScreen), c.want)) << c.what;
    EXPECT_EQ(platform::PointerDecidesMonitor(c.monitors), c.pointerDecides) << c.what;
  }
}

TEST(CentredWithFrame, CentresTheOuterRectangleOnTheMonitor) {
  struct Placement {
    const char* what;
    ScreenArea area;
    FrameExtents frame;
    ScreenPoint want;  // the window's own area, inside the frame
  };
  // A window of 374 x 159 inside the frame.
  const Placement cases[] = {
      {"no frame: the window itself centred", {0, 0, 1024, 768}, {}, {325, 304}},
      {"a 1 px border with a 20 px title", {0, 0, 1024, 768}, {1, 1, 20, 1}, {325, 314}},
      {"uneven sides", {0, 0, 1024, 768}, {4, 0, 30, 6}, {327, 316}},
      {"a monitor right of another", kRight, {1, 1, 20, 1}, {1280 + 325, 200 + 314}},
      {"a monitor left of the origin", {-1024, 0, 1024, 768}, {1, 1, 20, 1}, {-1024 + 325, 314}},
      {"a monitor smaller than the window", {0, 0, 300, 100}, {1, 1, 20, 1}, {-38 + 1, -40 + 20}},
  };
  for (const Placement& c : cases) {
    EXPECT_EQ(CentredWithFrame(c.area, 374, 159, c.frame), c.want) << c.what;
  }
}

}  // namespace

namespace {

using platform::ScaleBoxForDpi;
using platform::UnitBox;

constexpr int kDpis[] = {96, 120, 144, 192};

// The trainer's client area at 96 DPI and its labels, as its form lays them out (form_test.cpp
// tells which of their edges meet).
constexpr UnitBox kClient{0, 0, 374, 159};

UnitBox BoxOf(platform::UnitId unit) {
  const platform::UnitDef& u = app::trainerWindow.units[unit];
  return {u.left, u.top, u.width, u.height};
}

const UnitBox kLabels[] = {BoxOf(app::Note), BoxOf(app::CreditLine), BoxOf(app::KeyList)};

// A box's edges: left, top, right, bottom.
std::array<int, 4> EdgesOf(const UnitBox& b) {
  return {b.left, b.top, b.left + b.width, b.top + b.height};
}

TEST(ScaleForDpi, IsTheIdentityAt96AndWithinAPixelOfTheExactRatioElsewhere) {
  for (const int dpi : kDpis) {
    for (const UnitBox& box : kLabels) {
      const UnitBox scaled = ScaleBoxForDpi(box, dpi);
      if (dpi == 96) {
        EXPECT_EQ(scaled, box);
      }
      const double ratio = dpi / 96.0;
      EXPECT_NEAR(scaled.left, box.left * ratio, 0.5) << dpi;
      EXPECT_NEAR(scaled.top, box.top * ratio, 0.5) << dpi;
      EXPECT_NEAR(scaled.width, box.width * ratio, 1.0) << dpi;
      EXPECT_NEAR(scaled.height, box.height * ratio, 1.0) << dpi;
    }
  }
  EXPECT_EQ(platform::ScaleForDpi(-16, 144), -24);
  EXPECT_EQ(platform::ScaleForDpi(159, 144), 239);  // 238.5: halves round away from zero
  EXPECT_EQ(platform::ScaleForDpi(-3, 144), -5);    // -4.5
}

TEST(ScaleForDpi, EdgesThatMeetAt96StillMeet) {
  std::vector<UnitBox> boxes(std::begin(kLabels), std::end(kLabels));
  boxes.push_back(kClient);
  for (const int dpi : kDpis) {
    int meeting = 0;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      for (std::size_t b = a + 1; b < boxes.size(); ++b) {
        const auto at96a = EdgesOf(boxes[a]), at96b = EdgesOf(boxes[b]);
        const auto scaledA = EdgesOf(ScaleBoxForDpi(boxes[a], dpi));
        const auto scaledB = EdgesOf(ScaleBoxForDpi(boxes[b], dpi));
        for (std::size_t edge = 0; edge < 4; ++edge) {
          if (at96a[edge] != at96b[edge]) continue;
          ++meeting;
          EXPECT_EQ(scaledA[edge], scaledB[edge])
              << dpi << ": boxes " << a << " and " << b << ", edge " << edge;
        }
      }
    }
    ASSERT_GT(meeting, 0);
    // A box split in two at any edge scales to two boxes that still meet there.
    for (int edge = 1; edge < 376; ++edge) {
      const UnitBox left = ScaleBoxForDpi({0, 0, edge, 10}, dpi);
      const UnitBox right = ScaleBoxForDpi({edge, 0, 376 - edge, 10}, dpi);
      ASSERT_EQ(left.left + left.width, right.left) << dpi << " at " << edge;
      ASSERT_EQ(right.left + right.width, ScaleBoxForDpi({0, 0, 376, 10}, dpi).width);
    }
  }
}

}  // namespace
