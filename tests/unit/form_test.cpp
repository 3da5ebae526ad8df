#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "app/trainer_window.h"

namespace {

using platform::UnitKind;

// glibc's own converter, so the expectation is written as readable text and checked against the
// stored code page 936 bytes by an independent decoder.
std::string GbkToUtf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  std::string out(gbk.size() * 3 + 1, '\0');
  char* in = const_cast<char*>(gbk.data());
  std::size_t inLeft = gbk.size(), outLeft = out.size();
  char* o = out.data();
  const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "<invalid GBK>";
  out.resize(out.size() - outLeft);
  return out;
}

const platform::UnitDef& Unit(platform::UnitId id) { return app::trainerWindow.units[id]; }

TEST(TrainerForm, TextsAreTheStoredCodePage936Bytes) {
  EXPECT_EQ(GbkToUtf8(Unit(app::TrainerWindow).text), "Vantrope修改器V1.0  By：Ketterly");
  EXPECT_EQ(GbkToUtf8(Unit(app::标签2).text), "制作人：By:Ketterly");
  EXPECT_EQ(GbkToUtf8(Unit(app::标签3).text), "开户功能是按F1 F2 不是1 2");
  EXPECT_EQ(Unit(app::标签3).text.size(), 25u);
  EXPECT_EQ(GbkToUtf8(Unit(app::标签1).font.face), "宋体");
}

TEST(TrainerForm, KeyListKeepsEveryLineAndItsTrailingSpaces) {
  const std::string_view keyList = Unit(app::标签1).text;
  EXPECT_EQ(keyList.size(), 152u);
  EXPECT_EQ(GbkToUtf8(keyList),
            "1得到神秘武器    \r\n2装甲全满   \r\n3体力全满   \r\n4通缉级别变为0 \r\n"
            "5得到一辆坦克   \r\n6附近车辆爆炸   \r\n7得到最快的跑车 \r\n8得到拉力赛车    \r\n"
            "9变成黑手党成员");
}

TEST(TrainerForm, UnitsInFormOrderWithTheirPlaces) {
  struct Expected {
    platform::UnitId id;
    UnitKind kind;
    int left, top, width, height;
    bool visible;
  };
  constexpr Expected kExpected[] = {
      {app::TrainerWindow, UnitKind::Window, 50, 50, 380, 184, true},
      {app::标签3, UnitKind::Label, 216, 0, 160, 152, true},
      {app::标签2, UnitKind::Label, 120, 0, 128, 152, true},
      {app::标签1, UnitKind::Label, 0, 1, 376, 151, true},
      {app::时钟2, UnitKind::Timer, 152, 176, 56, 32, false},
      {app::时钟1, UnitKind::Timer, 56, 160, 56, 40, false},
  };
  ASSERT_EQ(app::trainerWindow.units.size(), std::size(kExpected));
  for (const Expected& e : kExpected) {
    const auto& u = Unit(e.id);
    SCOPED_TRACE(std::string(u.name));
    EXPECT_EQ(u.kind, e.kind);
    EXPECT_EQ(u.left, e.left);
    EXPECT_EQ(u.top, e.top);
    EXPECT_EQ(u.width, e.width);
    EXPECT_EQ(u.height, e.height);
    EXPECT_EQ(u.visible, e.visible);
    EXPECT_EQ(u.timerPeriodMs, 0);  // the timers never run
  }
}

TEST(TrainerForm, BindsExactlyTheTrainerHandlers) {
  using platform::Event;
  struct Bound {
    platform::UnitId unit;
    Event event;
  };
  constexpr Bound kBound[] = {{app::TrainerWindow, Event::Created},
                              {app::标签1, Event::Feedback},
                              {app::标签1, Event::DoubleClick},
                              {app::时钟1, Event::Periodic},
                              {app::时钟2, Event::Periodic}};
  ASSERT_EQ(app::trainerWindow.bindings.size(), std::size(kBound));
  for (std::size_t i = 0; i < std::size(kBound); ++i) {
    EXPECT_EQ(app::trainerWindow.bindings[i].unit, kBound[i].unit) << i;
    EXPECT_EQ(app::trainerWindow.bindings[i].event, kBound[i].event) << i;
  }
}

}  // namespace
