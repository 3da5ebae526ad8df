#include "platform/geometry.h"

#include <gtest/gtest.h>

#include <vector>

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
  };
  const Monitors cases[] = {
      {"the primary one, wherever the pointer is", {kLeft, rightPrimary}, {10, 10}, kRight},
      {"none primary: the one under the pointer", {kLeft, kRight}, {1300, 300}, kRight},
      {"the pointer on the left one's last column", {kLeft, kRight}, {1279, 0}, kLeft},
      {"the pointer on the right one's first column", {kLeft, kRight}, {1280, 200}, kRight},
      {"the pointer off every monitor: the first", {kLeft, kRight}, {1300, 100}, kLeft},
      {"no monitors known: the screen", {}, {1300, 300}, kScreen},
  };
  for (const Monitors& c : cases) {
    EXPECT_TRUE(Same(MonitorForNewWindow(c.monitors, c.pointer, kScreen), c.want)) << c.what;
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
