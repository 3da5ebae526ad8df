#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/code_table.h"
#include "trainer/state.h"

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
  EXPECT_EQ(GbkToUtf8(Unit(app::CreditLine).text), "制作人：By:Ketterly");
  EXPECT_EQ(GbkToUtf8(Unit(app::Note).text), "开户功能是按F1 F2 不是1 2");
  EXPECT_EQ(Unit(app::Note).text.size(), 25u);
  EXPECT_EQ(GbkToUtf8(Unit(app::KeyList).font.face), "宋体");
}

TEST(TrainerForm, KeyListKeepsEveryLineAndItsTrailingSpaces) {
  const std::string_view keyList = Unit(app::KeyList).text;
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
      {app::Note, UnitKind::Label, 216, 0, 160, 152, true},
      {app::CreditLine, UnitKind::Label, 120, 0, 128, 152, true},
      {app::KeyList, UnitKind::Label, 0, 1, 376, 151, true},
      {app::MarbleGateTimer, UnitKind::Timer, 152, 176, 56, 32, false},
      {app::QuiltboxTimer, UnitKind::Timer, 56, 160, 56, 40, false},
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

// What each unit's events do, told by what the user and the system see: the keys typed, the
// window hidden, the hotkeys taken. A binding to the wrong unit, event or handler shows here.
class TrainerFormEvents : public FakeTrainerTest {
 protected:
  // The letters typed, from the key-down events.
  static std::string Typed() {
    std::string letters;
    for (const platform::KeyEvent& e : fake().keyEvents) {
      if (!e.keyUp) letters += static_cast<char>(e.code);
    }
    return letters;
  }
};

TEST_F(TrainerFormEvents, CreatedRegistersTheDigitKeysOnTheWindowWithTheKeyListAsReceiver) {
  platform::LoadStartupWindow(app::trainerWindow);
  const auto& calls = fake().hotkeyCalls;
  ASSERT_EQ(calls.size(), trainer::kCodeTable.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].key, trainer::kCodeTable[i].hotkeyKey) << i;
    EXPECT_EQ(calls[i].window, platform::fake::HandleOf(app::TrainerWindow)) << i;
    EXPECT_EQ(calls[i].receiver, platform::fake::HandleOf(app::KeyList)) << i;
  }
  EXPECT_EQ(trainer::TheState().IdInSlot(8), 33008);
}

TEST_F(TrainerFormEvents, EachUnitsEventsDoWhatTheWindowPromises) {
  using platform::Event;
  platform::LoadStartupWindow(app::trainerWindow);
  const std::int32_t key3 = trainer::TheState().IdInSlot(3);
  struct Case {
    const char* name;
    platform::UnitId unit;
    Event event;
    platform::EventArgs args;
    std::string typed;
    bool hides;
  };
  const Case cases[] = {
      {"key 3's press at the key list",
       app::KeyList,
       Event::Feedback,
       {{key3, 0, 0}},
       "QUILTBOX",
       false},
      {"double click on the key list", app::KeyList, Event::DoubleClick, {{1, 2, 0}}, "", true},
      {"the Quiltbox timer", app::QuiltboxTimer, Event::Periodic, {}, "QUILTBOX", false},
      {"the MarbleGate timer",
       app::MarbleGateTimer,
       Event::Periodic,
       {},
       "MARBLEGATEWHISTLES",
       false},
      {"key 3's press at the credit line",
       app::CreditLine,
       Event::Feedback,
       {{key3, 0, 0}},
       "",
       false},
      {"key 3's press at the note", app::Note, Event::Feedback, {{key3, 0, 0}}, "", false},
      {"double click on the credit line",
       app::CreditLine,
       Event::DoubleClick,
       {{1, 2, 0}},
       "",
       false},
      {"double click on the note", app::Note, Event::DoubleClick, {{1, 2, 0}}, "", false},
      {"closing the window", app::TrainerWindow, Event::CloseQuery, {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake().keyEvents.clear();
    fake().visibleCalls.clear();
    fake().hotkeyCalls.clear();
    const platform::EventResult result =
        platform::CallBound(app::trainerWindow, c.unit, c.event, c.args);
    EXPECT_FALSE(result) << "no handler of the trainer refuses anything";
    EXPECT_EQ(Typed(), c.typed);
    if (c.hides) {
      ASSERT_EQ(fake().visibleCalls.size(), 1u);
      EXPECT_EQ(fake().visibleCalls[0].unit, app::TrainerWindow);
      EXPECT_FALSE(fake().visibleCalls[0].visible);
    } else {
      EXPECT_TRUE(fake().visibleCalls.empty());
    }
    EXPECT_TRUE(fake().hotkeyCalls.empty()) << "only the created event registers";
  }
}

}  // namespace
