// Codes of the player's own: read from the command line and the settings file, typed with the
// modifiers the layout wants, waits kept on the clock, a character the layout lacks named in the
// caption, and their lines in the key list.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/form_texts.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/trainer_main.h"
#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/support/flat_settings.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/typist.h"

namespace {

namespace fake = platform::fake;
using trainer::Action;

// The key events since `from`, as "+A0 +41 -41 -A0": down or up, and the key's code.
std::string Events(std::size_t from = 0) {
  std::string out;
  const auto& events = platform::fake::state().keyEvents;
  for (std::size_t i = from; i < events.size(); ++i) {
    char one[8];
    std::snprintf(one, sizeof one, "%s%c%02X", out.empty() ? "" : " ", events[i].keyUp ? '-' : '+',
                  events[i].code);
    out += one;
  }
  return out;
}

// Overwrites the stack below the caller, where the frames of the calls it made stood.
[[gnu::noinline]] void ScribbleOverTheStack() {
  volatile char junk[64 * 1024];
  for (char& c : const_cast<char(&)[sizeof junk]>(junk)) c = 'x';
}

class OwnCodes : public FakeTrainerTest {
 protected:
  void TearDown() override {
    typist_.Reset();
    FakeTrainerTest::TearDown();
  }
  static void RunWakes() {
    for (int limit = 1000; limit > 0 && fake().wake; --limit) fake::FireWake();
  }
  // When the key event `index` happened, in microseconds of the fake clock.
  static std::int64_t TimeOf(std::size_t index) { return fake().keyEventTimes.at(index); }

  trainer::Typist typist_;
};

// Shift only around the capital, the named key as itself, and the wait kept: at pace 0 the keys
// before the wait go out as one block and those after it as another, 300 ms later; paced, each
// key is held and the wait comes on top of the gap.
TEST_F(OwnCodes, CharactersInTheirCaseNamedKeysAndWaits) {
  const trainer::Code code{"Ab{Enter}{Wait 300}c", true};
  constexpr std::string_view kBeforeWait = "+A0 +41 -41 -A0 +42 -42 +0D -0D";
  constexpr std::string_view kAll = "+A0 +41 -41 -A0 +42 -42 +0D -0D +43 -43";

  typist_.Type(code);
  EXPECT_EQ(Events(), kBeforeWait);
  EXPECT_EQ(fake().keyBlocks, std::vector<std::size_t>{8});
  EXPECT_TRUE(typist_.busy()) << "a code with a wait is under way until its last key";
  fake::FireWake(-2000);  // a timer a little early
  RunWakes();
  EXPECT_EQ(Events(), kAll);
  EXPECT_EQ(fake().keyBlocks, (std::vector<std::size_t>{8, 2}));
  EXPECT_GE(TimeOf(8) - TimeOf(7), 300'000);
  EXPECT_FALSE(typist_.busy());

  fake::Reset();
  typist_.Reset();
  typist_.SetPace(20);
  typist_.Type(code);
  RunWakes();
  EXPECT_EQ(Events(), kAll);
  EXPECT_GE(TimeOf(2) - TimeOf(1), 20'000) << "the capital held with Shift";
  EXPECT_GE(TimeOf(8) - TimeOf(7), 300'000 + 20'000) << "the wait, on top of the gap";
}

// A layout that types a character with AltGr gets the left Ctrl and the right Alt around it;
// one that lacks a character gets nothing of the code, and the caption names the character and
// the key that asked, until a code it can type comes.
TEST_F(OwnCodes, AltGrAroundItsCharactersAndNothingForACharacterTheLayoutLacks) {
  fake().altGrCharacters = "\\";
  typist_.Type({"a\\", true});
  EXPECT_EQ(Events(), "+41 -41 +A2 +A5 +DC -DC -A5 -A2");

  Fresh();
  ASSERT_EQ(app::RunWithArguments(std::vector<std::string_view>{
                "--language=en", "--hotkey=F5 \"a@b\"", "--hotkey=F6 \"{F13}\""}),
            0);
  ASSERT_EQ(Program().Keys().size(), 2u);
  const std::int32_t f5 = Program().Keys()[0].id, f6 = Program().Keys()[1].id;
  fake().layoutLacks = "@";
  fake().namedKeysLacking = {
      static_cast<platform::NamedKey>(static_cast<int>(platform::NamedKey::F1) + 12)};
  Program().OnHotkey(f5);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 F5: the keyboard layout cannot type '@'");
  Program().OnHotkey(f6);
  EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 F6: the keyboard layout cannot type '{F13}'");
  fake().layoutLacks.clear();
  Program().OnHotkey(f5);
  EXPECT_EQ(Events(), "+41 -41 +A0 +32 -32 -A0 +42 -42");
  EXPECT_EQ(fake().captionNote, "");
}

// Quoted texts after the key (hotkey) or before the seconds (repeat), the same in the file and on
// the command line; each bad form refused with what is wrong named, before anything starts.
TEST_F(OwnCodes, ReadFromTheCommandLineAndTheFile) {
  struct Good {
    std::string_view value;
    std::string_view text;
  };
  const Good hotkeys[] = {
      {"F5 \"iddqd\"", "iddqd"},
      {"Ctrl+3   \"{Enter}give all{Enter}\"", "{Enter}give all{Enter}"},
      {"F6 \"say \"hi\"\"", "say \"hi\""},
      {"F7 \"QUILTBOX\"", "QUILTBOX"},
  };
  for (const Good& c : hotkeys) {
    app::Options file;
    const std::string line = "hotkey = " + std::string(c.value);
    ASSERT_EQ(flatsettings::Read(line, file).line, 0) << line;
    const std::string argument = "--hotkey=" + std::string(c.value);
    const app::CommandLine command = app::ParseCommandLine(std::vector<std::string_view>{argument});
    ASSERT_EQ(command.request, app::Request::Run) << argument;
    for (const app::Options* options : {&std::as_const(file), &command.options}) {
      ASSERT_EQ(options->hotkeys->count, 1u);
      EXPECT_EQ(options->hotkeys->items[0].action, Action::TypeOwn(c.text)) << c.value;
    }
  }
  app::Options repeat;
  ASSERT_EQ(flatsettings::Read("repeat = \"{Enter}money{Enter}\" 60", repeat).line, 0);
  EXPECT_EQ(repeat.repeats->items[0].code, trainer::Code("{Enter}money{Enter}", true));
  EXPECT_EQ(repeat.repeats->items[0].seconds, 60);

  struct Bad {
    std::string setting, value, named;
  };
  const Bad bad[] = {
      {"hotkey", "F5 \"iddqd", "never closed"},
      {"hotkey", "F5 \"{Entr}\"", "'{Entr}': unknown name in braces"},
      {"hotkey", "F5 \"a{Wait 10001}\"", "'{Wait 10001}'"},
      {"hotkey", "F5 \"\"", "an empty code"},
      {"hotkey", "F5 \"caf\xC3\xA9\"", "printable ASCII"},
      {"hotkey", "F5 \"" + std::string(257, 'a') + "\"", "at most 256"},
      {"hotkey", "\"iddqd\"", "a key and an action"},
      {"hotkey", "F5 \"iddqd\" x", "nothing may follow"},
      {"hotkey", "Q \"iddqd\"", "a letter needs Ctrl"},
      {"repeat", "\"money\"", "a code and seconds"},
      {"repeat", "\"money\" 0", "SECONDS"},
      {"repeat", "x \"money\" 5", "a code and seconds"},
  };
  for (const Bad& c : bad) {
    const std::string line = c.setting + " = " + c.value;
    app::Options options;
    const app::SettingsError error = flatsettings::Read(line, options);
    EXPECT_EQ(error.line, 1) << line;
    EXPECT_NE(std::string(error.problem).find(c.named), std::string::npos)
        << line << ": " << error.problem;
    const std::string argument = "--" + c.setting + "=" + c.value;
    const app::CommandLine command = app::ParseCommandLine(std::vector<std::string_view>{argument});
    EXPECT_EQ(command.request, app::Request::BadUsage) << argument;
  }
  // From the file, the code is typed from where it stands in the text read: it lasts the run.
  Fresh();
  fake().settingsText = "hotkey = F5 \"Go\"\nrepeat = \"Up\" 5\ngame = g.exe\n";
  ASSERT_EQ(app::RunWithArguments({}), 0);
  ScribbleOverTheStack();
  fake::MoveFocusTo({"g.exe"});
  Program().OnHotkey(Program().Keys()[0].id);
  Program().OnRepeatTimer(0);
  EXPECT_EQ(Events(), "+A0 +47 -47 -A0 +4F -4F +A0 +55 -55 -A0 +50 -50");
  // Nothing starts: the usage error is the program's exit status 2.
  Fresh();
  EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--hotkey=F5 \"{Entr}\""}), 2);
  EXPECT_TRUE(fake().hotkeyCalls.empty());
}

// The key list, with codes of one's own: the lines of the codes bound, then each own code by its
// text in one spelling, cut with "..." to the strip the other labels leave free.
TEST_F(OwnCodes, KeyListShowsTheKeysBoundAndTheOwnCodesByTheirText) {
  trainer::Bindings bound;
  bound.Add({{0x72, 0}, Action::Type("QUILTBOX")});
  bound.Add({{0x74, 0}, Action::TypeOwn("{enter}iddqd")});
  bound.Add({{0x75, platform::kModifierCtrl}, Action::TypeOwn("{Enter}give all{Enter}")});
  bound.Add({{'0', 0}, Action::ToggleWindow()});
  char out[1024];
  const std::string list(out, app::KeyListText(app::form_texts::english::kKeyList, bound, out));
  EXPECT_EQ(list, "F3 Full health\r\nF5 {Enter}iddqd\r\nCtrl+F6 ...");
}

}  // namespace
