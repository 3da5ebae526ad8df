#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/code_table.h"
#include "trainer/trainer.h"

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

// A text of the window as every end-to-end suite expects it, from their one data file: what the
// program holds and what its tests look for cannot drift apart.
std::string FormText(const std::string& name) {
  std::ifstream file(VT_FORM_TEXTS_FILE);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.starts_with(name + " ")) continue;
    std::string text = line.substr(name.size() + 1);
    for (std::size_t at; (at = text.find("\\r\\n")) != std::string::npos;) {
      text.replace(at, 4, "\r\n");
    }
    return text;
  }
  ADD_FAILURE() << "no text '" << name << "' in " << VT_FORM_TEXTS_FILE;
  return {};
}

TEST(TrainerForm, TextsAreTheStoredCodePage936Bytes) {
  EXPECT_EQ(GbkToUtf8(Unit(app::TrainerWindow).text), FormText("caption"));
  EXPECT_EQ(GbkToUtf8(Unit(app::CreditLine).text), FormText("credit"));
  EXPECT_EQ(GbkToUtf8(Unit(app::Note).text), FormText("note"));
  EXPECT_EQ(Unit(app::Note).text.size(), 25u);
  EXPECT_EQ(GbkToUtf8(Unit(app::KeyList).font.face), "宋体");
  app::PrepareTrainerWindow({trainer::Language::English});
  EXPECT_EQ(GbkToUtf8(Unit(app::TrainerWindow).text), FormText("caption.en"));
  app::PrepareTrainerWindow({});
  EXPECT_EQ(GbkToUtf8(Unit(app::TrainerWindow).text), FormText("caption")) << "back in Chinese";
}

TEST(TrainerForm, KeyListKeepsEveryLineAndItsTrailingSpaces) {
  const std::string_view keyList = Unit(app::KeyList).text;
  EXPECT_EQ(keyList.size(), 152u);
  EXPECT_EQ(GbkToUtf8(keyList), FormText("keylist"));
}

// The units in form order, which is also their stacking, first on top.
TEST(TrainerForm, TheWindowComesFirstThenItsThreeShownLabelsThenItsTwoHiddenTimers) {
  struct Expected {
    platform::UnitId id;
    UnitKind kind;
    bool visible;
  };
  constexpr Expected kExpected[] = {
      {app::TrainerWindow, UnitKind::Window, true},
      {app::Note, UnitKind::Label, true},
      {app::CreditLine, UnitKind::Label, true},
      {app::KeyList, UnitKind::Label, true},
      {app::SecondRepeatTimer, UnitKind::Timer, false},
      {app::FirstRepeatTimer, UnitKind::Timer, false},
  };
  ASSERT_EQ(app::trainerWindow.units.size(), std::size(kExpected));
  for (const Expected& e : kExpected) {
    const auto& u = Unit(e.id);
    SCOPED_TRACE(std::string(u.name));
    EXPECT_EQ(u.kind, e.kind);
    EXPECT_EQ(u.visible, e.visible);
    EXPECT_EQ(u.timerPeriodMs, 0);  // see trainer/window_events.h
  }
}

// A unit's edges: right and bottom are the first column and row past it.
struct Edges {
  int left, top, right, bottom;
};

Edges EdgesOf(platform::UnitId id) {
  const auto& u = Unit(id);
  return {u.left, u.top, u.left + u.width, u.top + u.height};
}

// The client area a window of the form's outer size has on Windows, with the default metrics of
// a fixed frame (3 pixels a side) and a caption (19): where the labels lie.
Edges ClientArea() {
  const auto& window = Unit(app::TrainerWindow);
  return {0, 0, window.width - 2 * 3, window.height - 19 - 2 * 3};
}

TEST(TrainerForm, TheLabelsCoverTheClientAreaSideBySideAboveABandOfTheWindowsOwn) {
  const Edges client = ClientArea();
  const Edges keys = EdgesOf(app::KeyList), credit = EdgesOf(app::CreditLine),
              note = EdgesOf(app::Note);
  // Left to right, each over the one before, with none of the window between them: the key list
  // from the client area's left edge, the credit line over its middle, the note over its end.
  EXPECT_EQ(keys.left, client.left);
  EXPECT_LT(keys.left, credit.left);
  EXPECT_LT(credit.left, keys.right);
  EXPECT_LT(credit.left, note.left);
  EXPECT_LE(note.left, credit.right);
  // The key list and the note end at one column, at the client area's right edge or past it.
  EXPECT_EQ(keys.right, note.right);
  EXPECT_GE(note.right, client.right);
  // The credit line and the note start at the client area's top row, the key list a row lower;
  // all three end on one row, above a band of the window's own.
  EXPECT_EQ(credit.top, client.top);
  EXPECT_EQ(note.top, client.top);
  EXPECT_EQ(keys.top, client.top + 1);
  EXPECT_EQ(keys.bottom, note.bottom);
  EXPECT_EQ(credit.bottom, note.bottom);
  EXPECT_LT(note.bottom, client.bottom);
}

TEST(TrainerForm, TheKeyListHasRoomForALineForEachKeyAndTheOthersAreALineEach) {
  const auto& keyList = Unit(app::KeyList);
  const std::string text = GbkToUtf8(keyList.text);
  std::vector<std::string> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  // Keys 1 to 9, each at the start of its own line.
  ASSERT_EQ(lines.size(), 9u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].front(), static_cast<char>('1' + i)) << lines[i];
  }
  EXPECT_EQ(keyList.layout, platform::TextLayout::WrappedFromTop);
  ASSERT_LT(keyList.font.height, 0) << "a character height in pixels";
  EXPECT_LE(-keyList.font.height * static_cast<int>(lines.size()), keyList.height);

  for (const platform::UnitId id : {app::CreditLine, app::Note}) {
    const auto& u = Unit(id);
    SCOPED_TRACE(std::string(u.name));
    EXPECT_EQ(u.layout, platform::TextLayout::SingleLineCentred);
    EXPECT_EQ(u.text.find("\r\n"), std::string_view::npos);
    EXPECT_TRUE(u.font.face.empty()) << "the stock font";
  }
}

// What each unit's events do, told by what the user and the system see: the keys typed, the
// window hidden, the hotkeys taken. A binding to the wrong unit, event or handler shows here; the
// created event's registration, with the trainer's own (trainer_test.cpp).
class TrainerFormEvents : public FakeTrainerTest {};

TEST_F(TrainerFormEvents, EachUnitsEventsDoWhatTheWindowPromises) {
  using platform::Event;
  trainer::Settings settings;
  settings.repeats.Add({"QUILTBOX", 5});
  settings.repeats.Add({"MARBLEGATEWHISTLES", 7});
  Program().Configure(settings);
  platform::LoadStartupWindow(app::trainerWindow);
  const std::int32_t key3 = IdOfCode("QUILTBOX");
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
      {"the first repeat's timer", app::FirstRepeatTimer, Event::Periodic, {}, "QUILTBOX", false},
      {"the second repeat's timer",
       app::SecondRepeatTimer,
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
