// The player's keys and settings: key names, actions, the rules of a binding, repeats, the
// language and the hidden start, from the command line and the settings file; and what the
// window and the trainer make of them.

#include "trainer/bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form_texts.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/trainer_main.h"
#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/support/flat_settings.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/trainer.h"

namespace {

using platform::kModifierAlt;
using platform::kModifierCtrl;
using platform::kModifierShift;
using platform::kModifierWin;
using Chord = platform::HotkeyChord;
using trainer::Action;

// ChordName fills the buffer and returns the length it wrote; the arguments are evaluated before
// the string is built, so the characters are there when it copies them. The longest name,
// Ctrl+Alt+Shift+Win+Numpad9, has 26 characters, so 32 bytes hold it with its NUL.
std::string NameOf(Chord chord) {
  char name[32];
  return std::string(name, trainer::ChordName(chord, name));
}

TEST(KeyNames, AreWrittenWholeOrNotAtAll) {
  // The modifiers are written in reverse on purpose: the order in the name comes from ChordName,
  // not from the text that was parsed.
  const Chord longest{*trainer::ParseChord("Win+Shift+Alt+Ctrl+Numpad9")};
  constexpr std::string_view kName = "Ctrl+Alt+Shift+Win+Numpad9";
  // Exactly the 26 characters and the NUL: the smallest buffer that must succeed.
  char out[kName.size() + 1];
  ASSERT_EQ(trainer::ChordName(longest, out), kName.size());
  EXPECT_EQ(std::string_view(out), kName);
  // One byte less has room for the characters but not for the NUL, and the answer is 0 rather than
  // a name cut short.
  EXPECT_EQ(trainer::ChordName(longest, std::span(out, kName.size())), 0u);
}

TEST(KeyNames, ReadAsWrittenAndShownTheOneWay) {
  struct Case {
    std::string_view written;
    Chord chord;
    std::string_view shown;
  };
  // The numbers are virtual-key codes. F1 is 0x70 and the others follow it, so F3 is 0x72 and F24
  // is 0x70 + 23 = 0x87; Numpad0 is 0x60, so Numpad9 is 0x69. Letters and the digits of the main
  // row are their capital ASCII characters. Reading ignores case and the order of modifiers, while
  // the shown name has one spelling and one order.
  const Case cases[] = {
      {"3", {'3', 0}, "3"},
      {"0", {'0', 0}, "0"},
      {"F3", {0x72, 0}, "F3"},
      {"f24", {0x87, 0}, "F24"},
      {"F1", {0x70, 0}, "F1"},
      {"Numpad0", {0x60, 0}, "Numpad0"},
      {"numpad9", {0x69, 0}, "Numpad9"},
      {"Ctrl+Numpad3", {0x63, kModifierCtrl}, "Ctrl+Numpad3"},
      {"ctrl+q", {'Q', kModifierCtrl}, "Ctrl+Q"},
      {"Win+Shift+Alt+Ctrl+F12",
       {0x7B, kModifierCtrl | kModifierAlt | kModifierShift | kModifierWin},
       "Ctrl+Alt+Shift+Win+F12"},
      {"SHIFT+5", {'5', kModifierShift}, "Shift+5"},
  };
  for (const Case& c : cases) {
    const std::optional<Chord> chord = trainer::ParseChord(c.written);
    // Fatal, because the next lines dereference the chord.
    ASSERT_TRUE(chord) << c.written;
    EXPECT_EQ(*chord, c.chord) << c.written;
    EXPECT_EQ(NameOf(*chord), c.shown);
    EXPECT_EQ(trainer::ParseChord(c.shown), chord) << "a name shown reads back";
  }
  // Refused are numbers out of range (F0, F25, Numpad10), a leading zero (F01), a modifier given
  // twice and a plus sign with nothing on one side. "F3 " shows that ParseChord does not trim, so
  // a caller has to take the blanks off first.
  for (const std::string_view bad :
       {"", "F0", "F25", "F01", "Numpad10", "Numpad", "Ctrl+", "Ctrl+Ctrl+3", "Super+3", "+3", "3+",
        "Esc", "?", "Ctrl 3", "Numpad-1", "F3 "}) {
    EXPECT_FALSE(trainer::ParseChord(bad)) << bad;
  }
}

TEST(Actions, ACodeByItsLettersOrShowHide) {
  EXPECT_EQ(trainer::ParseAction("QUILTBOX"), Action::Type("QUILTBOX"));
  // Case is ignored, but the action that comes back equals the one made from the table's own
  // spelling.
  EXPECT_EQ(trainer::ParseAction("quiltbox"), Action::Type("QUILTBOX"))
      << "spelled as the trainer's";
  EXPECT_EQ(trainer::ParseAction("PumpkinLanternsGlowDim"), Action::Type("PUMPKINLANTERNSGLOWDIM"));
  // The last entry of kCodes, so a search that stops one short of the end fails here.
  EXPECT_EQ(trainer::ParseAction("SILVERCOMPASSPOINTSOUT"), Action::Type(trainer::kCodes.back()));
  EXPECT_EQ(trainer::ParseAction("Show-Hide"), Action::ToggleWindow());
  // A code has to match whole: neither its beginning (QUILT) nor a longer word (QUILTBOXX) will
  // do. Show-hide needs its hyphen, and a digit is a key, not an action.
  for (const std::string_view bad : {"", "QUILT", "QUILTBOXX", "show", "showhide", "3"}) {
    EXPECT_FALSE(trainer::ParseAction(bad)) << bad;
  }
}

// Every rule of a binding, as the command line reports a break of it: the option named, exit
// status 2 and nothing registered come with it (Program tests below).
TEST(CommandLine, HotkeysRepeatsLanguageAndHiddenAndTheirBadUsage) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view problem;  // empty: accepted
  };
  // Each row is a whole command line, since some rules only show between options. Two bindings
  // clash when their chords are equal after parsing: Ctrl+3 and ctrl+3 do, Ctrl+3 and Alt+3 do
  // not, even for the same code. Shift alone does not free a letter for use. Seconds are tried on
  // both sides of each limit: 1 and 86400 pass, 0 and 86401 do not, and a number with eleven
  // digits must be refused as out of range instead of wrapping round.
  const Case cases[] = {
      {{"--hotkey=F3 QUILTBOX"}, ""},
      {{"--hotkey", "  Ctrl+Numpad3   quiltbox "}, ""},
      {{"--hotkey=Alt+Q SHOW-HIDE", "--hotkey=Win+E GOBLET"}, ""},
      {{"--hotkey=F3 QUILTBOX", "--hotkey=F3 GOBLET"}, "bound twice"},
      {{"--hotkey=Ctrl+3 QUILTBOX", "--hotkey=ctrl+3 GOBLET"}, "bound twice"},
      {{"--hotkey=Ctrl+3 QUILTBOX", "--hotkey=Alt+3 QUILTBOX"}, ""},
      {{"--hotkey=Q QUILTBOX"}, "a letter needs Ctrl, Alt or Win"},
      {{"--hotkey=Shift+Q QUILTBOX"}, "a letter needs Ctrl, Alt or Win"},
      {{"--hotkey=Esc QUILTBOX"}, "unknown key"},
      {{"--hotkey=F3 QUILT"}, "unknown action"},
      {{"--hotkey=F3"}, "a key and an action"},
      {{"--hotkey=F3 QUILTBOX GOBLET"}, "a key and an action"},
      {{"--hotkey="}, "needs a value"},
      {{"--hotkey"}, "needs a value"},
      {{"--repeat=QUILTBOX 60"}, ""},
      {{"--repeat", "goblet 1", "--repeat=TORNADO 86400"}, ""},
      {{"--repeat=QUILTBOX 0"}, "from 1 to 86400"},
      {{"--repeat=QUILTBOX 86401"}, "from 1 to 86400"},
      {{"--repeat=QUILTBOX 99999999999"}, "from 1 to 86400"},
      {{"--repeat=QUILTBOX -5"}, "from 1 to 86400"},
      {{"--repeat=show-hide 5"}, "unknown code"},
      {{"--repeat=QUILTBOX"}, "a code and seconds"},
      {{"--repeat=A 1", "--repeat=GOBLET 2"}, "unknown code"},
      {{"--repeat=QUILTBOX 1", "--repeat=GOBLET 2", "--repeat=TORNADO 3"}, "at most two"},
      {{"--language=en"}, ""},
      {{"--language", "zh"}, ""},
      {{"--language=EN"}, "zh (Chinese) or en (English)"},
      {{"--language=fr"}, "zh (Chinese) or en (English)"},
      {{"--hidden"}, ""},
      {{"--hidden=yes"}, "unknown option"},
      {{"--no-hidden"}, "unknown option"},
      // The icon is there unless turned off, so the command line only turns it off.
      {{"--no-tray"}, ""},
      {{"--tray"}, "unknown option"},
      {{"--no-tray=no"}, "unknown option"},
      {{"--no-tray", "yes"}, "unexpected argument"},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = app::ParseCommandLine(c.arguments);
    const std::string what = testing::PrintToString(c.arguments);
    // Accepted rows end here, as they have no problem text to look for. The parser's own message
    // is printed when such a row is refused after all.
    if (c.problem.empty()) {
      EXPECT_EQ(line.request, app::Request::Run) << what << ": " << line.problem;
      continue;
    }
    ASSERT_EQ(line.request, app::Request::BadUsage) << what;
    // Only a part of the message is compared, enough to tell the rules apart while the rest of the
    // wording may change.
    EXPECT_NE(line.problem.find(c.problem), std::string_view::npos) << what << ": " << line.problem;
    EXPECT_EQ(line.offending, c.arguments.back() == "" ? c.arguments.back() : line.offending);
  }
  // The vector is gone after this statement, but its views point at string literals, so views kept
  // in the result stay valid.
  const app::CommandLine line = app::ParseCommandLine(std::vector<std::string_view>{
      "--hotkey=F3 QUILTBOX", "--hotkey=Ctrl+0 show-hide", "--repeat=GOBLET 30", "--language=en",
      "--hidden", "--no-tray"});
  // The count is checked fatally before the items are read, here and for the repeats below.
  ASSERT_EQ(line.options.hotkeys->count, 2u);
  // 0x72 is F3, two after F1 at 0x70, with no modifier.
  EXPECT_EQ(line.options.hotkeys->items[0].chord, (Chord{0x72, 0}));
  EXPECT_EQ(line.options.hotkeys->items[0].action, Action::Type("QUILTBOX"));
  EXPECT_EQ(line.options.hotkeys->items[1].action, Action::ToggleWindow());
  ASSERT_EQ(line.options.repeats->count, 1u);
  EXPECT_EQ(line.options.repeats->items[0].code, "GOBLET");
  // Options keep seconds; they become milliseconds only in the window's timers, as the 7000 for a
  // repeat of 7 shows further down.
  EXPECT_EQ(line.options.repeats->items[0].seconds, 30);
  EXPECT_EQ(line.options.language, trainer::Language::English);
  EXPECT_TRUE(line.options.hidden);
  EXPECT_EQ(line.options.tray, false);
}

TEST(Settings, HotkeysRepeatsLanguageAndHiddenFromTheFile) {
  app::Options options;
  const app::SettingsError error = flatsettings::Read(
      "hotkey = F3 QUILTBOX\nhotkey=Ctrl+Numpad5 goblet\ngame = g.exe\nrepeat = TORNADO 9\n"
      "language = en\nhidden = yes\ntray = no\n",
      options);
  ASSERT_EQ(error.line, 0) << error.problem;
  EXPECT_EQ(options.hotkeys->count, 2u);
  EXPECT_EQ(options.repeats->count, 1u);
  // The repeat stands on the fourth line, after two hotkeys and the game. The number is kept
  // because a repeat without a game can only be judged once the command line is known, and the
  // message then has to name the line.
  EXPECT_EQ(options.repeatLine, 4);
  EXPECT_EQ(options.language, trainer::Language::English);
  EXPECT_TRUE(options.hidden);
  EXPECT_EQ(options.tray, false);

  struct Bad {
    std::string_view text;
    int line;
    std::string_view problem;
  };
  const Bad bad[] = {
      {"hotkey = F3 QUILTBOX\nhotkey = F3 GOBLET\n", 2, "bound twice"},
      {"hotkey = A QUILTBOX\n", 1, "a letter needs"},
      {"hotkey = F99 QUILTBOX\n", 1, "unknown key"},
      {"\nhotkey = F3 NOTHING\n", 2, "unknown action"},
      {"repeat = QUILTBOX soon\n", 1, "from 1 to 86400"},
      {"language = de\n", 1, "zh (Chinese) or en (English)"},
      {"hidden = true\n", 1, "yes or no"},
      {"tray = off\n", 1, "tray is yes or no"},
  };
  for (const Bad& b : bad) {
    // Fresh options for each row, so that a binding left by one row cannot clash with the next
    // one's.
    app::Options read;
    const app::SettingsError e = flatsettings::Read(b.text, read);
    EXPECT_EQ(e.line, b.line) << b.text;
    EXPECT_NE(e.problem.find(b.problem), std::string_view::npos) << b.text << ": " << e.problem;
  }
}

// A list on the command line replaces the file's whole; the language and the hidden start
// override one by one.
TEST(Settings, TheCommandLinesListsReplaceTheFilesWhole) {
  app::Options file;
  ASSERT_EQ(flatsettings::Read("hotkey = F3 QUILTBOX\nhotkey = F4 GOBLET\nrepeat = TORNADO 9\n"
                               "language = en\nhidden = yes\n",
                               file)
                .line,
            0);
  struct Case {
    std::vector<std::string_view> arguments;
    std::size_t hotkeys, repeats;
    trainer::Language language;
    bool hidden;
  };
  // The file alone gives two hotkeys and one repeat. One --hotkey leaves one hotkey, not three,
  // and does not touch the file's repeat; two --repeat options likewise replace the one repeat and
  // leave both hotkeys.
  const Case cases[] = {
      {{}, 2, 1, trainer::Language::English, true},
      {{"--hotkey=F5 QUILTBOX"}, 1, 1, trainer::Language::English, true},
      {{"--repeat=GOBLET 5", "--repeat=QUILTBOX 6"}, 2, 2, trainer::Language::English, true},
      {{"--language=zh"}, 2, 1, trainer::Language::Chinese, true},
  };
  for (const Case& c : cases) {
    // The file comes first and the command line second; what the second one gives wins.
    const app::Options options = app::Combine(file, app::ParseCommandLine(c.arguments).options);
    EXPECT_EQ(options.hotkeys->count, c.hotkeys) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.repeats->count, c.repeats) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.language, c.language) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.hidden, c.hidden) << testing::PrintToString(c.arguments);
  }
  // The command line's hotkey is the only one left: F3 is free again.
  const app::Options replaced = app::Combine(
      file, app::ParseCommandLine(std::vector<std::string_view>{"--hotkey=F3 GOBLET"}).options);
  // Merged lists would hold F3 for both QUILTBOX and GOBLET, which is a key bound twice.
  ASSERT_EQ(replaced.hotkeys->count, 1u);
  EXPECT_EQ(replaced.hotkeys->items[0].action, Action::Type("GOBLET"));
}

// Adds the bindings in the order given, which matters when a code has several keys, and returns
// what KeyListText makes of `listed`. The length it returns bounds the copy, so the buffer needs
// no clearing.
std::string KeyList(std::string_view listed, std::vector<trainer::Binding> bindings) {
  trainer::Bindings bound;
  for (const trainer::Binding& b : bindings) bound.Add(b);
  char out[1024];
  return std::string(out, app::KeyListText(listed, bound, out));
}

// The key list names the keys as bound: the form's text byte for byte with the digits; a code
// bound elsewhere shows its key where the digit was; a code without a key keeps its line.
TEST(KeyList, ShowsTheKeysAsBound) {
  const std::string_view form = app::form_texts::kKeyList;
  const trainer::Bindings digits = trainer::DefaultBindings();
  // With the default keys nothing may change, not even a line break.
  EXPECT_EQ(KeyList(form, {digits.View().begin(), digits.View().end()}), form);
  const std::string english(app::form_texts::english::kKeyList);
  const std::string bound = KeyList(english, {{{0x72, 0}, Action::Type("QUILTBOX")},
                                              {{0x63, kModifierCtrl}, Action::Type("QUILTBOX")},
                                              {{'7', 0}, Action::Type("HUMMINGBIRDSWEEPCLOUD")},
                                              {{0x70, 0}, Action::Type(trainer::kCodes.back())}});
  // QUILTBOX has two keys and shows the first one added, F3. Lines stay in the form's order and
  // are not sorted by key, so F1 comes before 7. Codes without a binding here, such as the first
  // two, keep the digit the form gives them.
  EXPECT_EQ(bound,
            "1 Mystery weapon\r\n2 Full armour\r\nF3 Full health\r\n4 Wanted level 0\r\n"
            "5 Get a tank\r\n6 Exploding cars\r\nF1 Fastest car\r\n"
            "7 Get a rally car\r\n9 Join the mafia");
  // In Chinese too: the key's name stands where the digit stood.
  const std::string chinese = KeyList(form, {{{0x72, 0}, Action::Type("QUILTBOX")}});
  // The match starts at the line break, so 2 is added to step over its two characters to the key's
  // name.
  EXPECT_EQ(chinese.substr(chinese.find("\r\nF3") + 2, 2), "F3");
  // F3 is one byte longer than the digit it replaces, and the rest of the text has to stay as it
  // was.
  EXPECT_EQ(chinese.size(), form.size() + 1);
}

// Adds only a suite name of its own; the base's SetUp and TearDown call Fresh() around each test.
class StartWithSettings : public FakeTrainerTest {};

// From the command line to the window and the keys: registration as bound, the window's texts in
// its language, hidden or not, the timers' periods; and a repeat without a game refused.
TEST_F(StartWithSettings, SettingsReachTheWindowAndTheKeys) {
  // The whole program runs against the fake system and returns. What it registered and wrote into
  // the form can still be read afterwards, because the state is cleared only by the next Fresh().
  EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{
                "--hotkey=F3 QUILTBOX", "--hotkey=Ctrl+Numpad3 QUILTBOX", "--language=en",
                "--hidden", "--game=g.exe", "--repeat=GOBLET 7"}),
            0);
  const auto& calls = fake().hotkeyCalls;
  // Two bindings given, two registrations and no default digits beside them, in the order of the
  // command line.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].key, 0x72u);
  EXPECT_EQ(calls[1].modifiers, kModifierCtrl);
  // A reference to the program's one form, so it also shows the second run below.
  const platform::Form& form = app::trainerWindow;
  EXPECT_EQ(form.units[app::TrainerWindow].text, app::form_texts::english::kCaption);
  EXPECT_FALSE(form.units[app::TrainerWindow].visible);
  EXPECT_FALSE(platform::IsVisible(form, app::TrainerWindow));
  // Twenty characters: 16 for the first line, 2 for its line break and 2 for the start of the next
  // line.
  EXPECT_EQ(form.units[app::KeyList].text.substr(0, 20), "1 Mystery weapon\r\n2 ");
  EXPECT_NE(form.units[app::KeyList].text.find("\nF3 Full health"), std::string::npos)
      << "the first of its keys";
  // 7 seconds are 7000 ms. Only one repeat was given, so the second timer keeps the period 0.
  EXPECT_EQ(form.units[app::FirstRepeatTimer].timerPeriodMs, 7000);
  EXPECT_EQ(form.units[app::SecondRepeatTimer].timerPeriodMs, 0);

  // Nothing given: the form as it is.
  Fresh();
  EXPECT_EQ(app::RunWithArguments({}), 0);
  EXPECT_EQ(form.units[app::TrainerWindow].text, app::form_texts::kCaption);
  EXPECT_EQ(form.units[app::KeyList].text, app::form_texts::kKeyList);
  EXPECT_TRUE(form.units[app::TrainerWindow].visible);
  // Without a hotkey option the default bindings are registered. Fresh() has reset the fake's
  // record, so the count covers this run alone.
  EXPECT_EQ(fake().hotkeyCalls.size(), 8u);
}

TEST_F(StartWithSettings, ARepeatWithoutAGameIsBadUsageNamingWhereItCameFrom) {
  struct Case {
    std::vector<std::string_view> arguments;
    // nullopt stands for no settings file.
    std::optional<std::string> file;
    std::string_view names;
  };
  const Case cases[] = {
      {{"--repeat=QUILTBOX 5"}, std::nullopt, "'--repeat=QUILTBOX 5'"},
      {{}, "pace = 20\nrepeat = QUILTBOX 5\n", "line 2"},
      {{"--repeat=GOBLET 5"}, "game = g.exe\n", ""},  // the file's game will do
      {{"--game=g.exe"}, "repeat = QUILTBOX 5\n", ""},
  };
  for (const Case& c : cases) {
    Fresh();
    // Set after Fresh(), which resets the fake system and with it the settings text.
    fake().settingsText = c.file;
    const int status = app::RunWithArguments(c.arguments);
    if (c.names.empty()) {
      EXPECT_EQ(status, 0) << testing::PrintToString(c.arguments);
      continue;
    }
    EXPECT_EQ(status, 2);
    // Exactly one notice, checked fatally because its text is read next.
    ASSERT_EQ(fake().notices.size(), 1u);
    EXPECT_NE(fake().notices[0].text.find(c.names), std::string::npos) << fake().notices[0].text;
    EXPECT_NE(fake().notices[0].text.find("needs a named game"), std::string::npos);
    EXPECT_TRUE(fake().hotkeyCalls.empty()) << "nothing registered";
    // The refusal comes before the window is loaded, so the player sees the notice and nothing
    // else.
    EXPECT_EQ(fake().loaded, nullptr);
  }
}

// A repeat types its code while the game is in front and nothing anywhere else; a code being
// typed goes first.
TEST_F(StartWithSettings, ARepeatTypesOnlyWhileTheGameIsInFront) {
  platform::fake::MoveFocusTo({"chat.exe"});
  ASSERT_EQ(app::RunWithArguments(
                std::vector<std::string_view>{"--game=g.exe", "--repeat=GOBLET 5", "--pace=20"}),
            0);
  // The timer's handler is called directly, with 0 for the first repeat, so the test does not wait
  // for five seconds to pass.
  Program().OnRepeatTimer(0);
  EXPECT_TRUE(fake().keyEvents.empty()) << "another program in front";
  platform::fake::MoveFocusTo({"g.exe"});
  Program().typist().Type("TORNADO");  // a code under way
  // This tick comes while TORNADO is still being typed, so GOBLET has to wait its turn instead of
  // mixing its letters in or being dropped.
  Program().OnRepeatTimer(0);
  // Typing goes on wake by wake until FireWake reports that none is left. The limit makes typing
  // that does not end fail the test instead of hanging it.
  for (int limit = 1000; limit > 0 && platform::fake::FireWake(); --limit) {
  }
  // The order shows that the code under way went first, and a single GOBLET shows that the tick
  // made in front of the other program was not saved up. Typed() also checks that each key is let
  // go.
  EXPECT_EQ(Typed(), "TORNADOGOBLET");
}

}  // namespace
