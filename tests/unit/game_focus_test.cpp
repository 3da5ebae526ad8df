// A named game: the digits are the trainer's while the game has the focus and go back to the
// system everywhere else; the caption says which, and the settings file names the game too.

#include "trainer/game_focus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/trainer_main.h"
#include "platform/fake/fake_backend.h"
#include "tests/support/text_checks.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/code_table.h"
#include "trainer/trainer.h"

namespace {

using platform::fake::MoveFocusTo;
using platform::fake::MoveFocusToNothing;
using trainer::GameFocus;

// Both sides are folded and lose at most one ".exe" before they are compared, so which of them
// carries the suffix makes no difference. Only one goes: "game.exe" does not match "game.exe.exe",
// and "game.ex" keeps its ending.
TEST(GameName, ComparedWithoutCaseAndWithOrWithoutExe) {
  struct Case {
    std::string_view game, candidate;
    bool same;
  };
  // Some literals are split because a hex escape in C++ takes in every hex digit that follows it:
  // joined, the B and E of "BER" or the a of "ame" would become part of the byte before them.
  const Case cases[] = {
      {"their-game.exe", "their-game.exe", true},
      {"Their-Game.EXE", "their-game.exe", true},
      {"their-game", "THEIR-GAME.exe", true},
      {"their-game.exe", "their-game", true},  // a native program's window class
      {"\xE6\xB8\xB8\xE6\x88\x8F", "\xE6\xB8\xB8\xE6\x88\x8F.EXE", true},  // 游戏
      {"\xC3\x9C"
       "BER.exe",
       "\xC3\xBC"
       "ber.exe",
       true},  // ÜBER, über
      {"\xD0\x94\xD0\x95\xD0\x9C\xD0\x9E", "\xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE.exe", true},  // ДЕМО
      {"\xCE\xA9.exe", "\xCF\x89.exe", true},                                              // Ω, ω
      {"\xFF"
       "game",
       "\xFF"
       "GAME.exe",
       true},  // a byte that is no UTF-8 still compares
      {"their-game.exe", "their-game2.exe", false},
      {"game.exe", "agame.exe", false},
      {"game.exe", "game.exe.exe", false},
      {"game", "game.ex", false},
      {"\xFF"
       "game",
       "\xFE"
       "game",
       false},
      {"\xE6\xB8\xB8", "\xE6\xB8\xB9", false},
      // An overlong form is no letter, whatever it would spell: each byte stands for itself.
      {"game.exe", "g\xC1\xA1me.exe", false},
      {"Game.exe",
       "\xC1\x87"
       "ame.exe",
       false},
      {"game.exe", "g\xE0\x81\xA1me.exe", false},
      {"g\xC1\xA1me", "g\xC1\xA1me.exe", true},
      // Nor is a surrogate, or a character cut short, a character.
      {"\xED\xA0\x80", "\xED\xA0\x81", false},
      {"\xE6\xB8", "\xE6\xB8\xB8", false},
      {"game", "", false},
      {"", "", false},  // no game named matches nothing
  };
  // A failure prints both names through PrintToString, which shows unprintable bytes as escapes,
  // so rows that differ in one raw byte can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(trainer::NamesGame(c.game, c.candidate), c.same)
        << testing::PrintToString(c.game) << " vs " << testing::PrintToString(c.candidate);
  }
}

// Cut anywhere, the caption's note is a start of the whole note in whole UTF-8 characters, with
// a NUL after it, and nothing is written past its buffer.
TEST(CaptionNote, CutShortKeepsWholeCharacters) {
  struct Case {
    trainer::CaptionFacts facts;
    trainer::Language language;
  };
  // The names mix characters of one, two, three and four bytes, so that cutting at each length
  // falls inside every width of character at least once. The other rows vary the focus, the keys
  // listed and the language, which change the text around the name.
  const Case cases[] = {
      {{GameFocus::Elsewhere,
        "\xE6\xB8\xB8\xE6\x88\x8F\xF0\x9F\x8E\xAE.exe",
        "F3, Ctrl+5",
        false,
        {},
        {}},
       trainer::Language::Chinese},
      {{GameFocus::Elsewhere,
        "\xC3\x9C"
        "ber.exe",
        "",
        false,
        {},
        {}},
       trainer::Language::English},
      {{GameFocus::InFrontAsAdmin, "game.exe", "F1", true, {}, {}}, trainer::Language::Chinese},
      {{GameFocus::Unidentified, "game.exe", "", false, {}, {}}, trainer::Language::Chinese},
      {{GameFocus::NoGameNamed, "", "Numpad1, Win+F24", true, {}, {}}, trainer::Language::Chinese},
      {{GameFocus::NoGameNamed, "", "", false, "{F13}", "Ctrl+F5"}, trainer::Language::Chinese},
      {{GameFocus::Elsewhere, "game.exe", "", false, "@", {}}, trainer::Language::English},
  };
  for (const Case& c : cases) {
    // The uncut note, against which each shortened one is compared. The returned size leaves out
    // the NUL, so it has to stay below the buffer's 512.
    char whole[512];
    const std::size_t wholeSize = trainer::CaptionNote(c.facts, c.language, whole);
    ASSERT_LT(wholeSize, sizeof whole);
    ASSERT_TRUE(textchecks::IsOneLineOfUtf8(std::string_view(whole, wholeSize)));
    // The room counts the NUL: 1 holds an empty note, wholeSize + 1 the whole one. Zero is left
    // out, as it has no place even for the NUL.
    for (std::size_t room = 1; room <= wholeSize + 1; ++room) {
      // Four guard bytes lie behind the room the function is told of; a write past the span
      // changes a '#', which the last check of the loop finds.
      std::vector<char> out(room + 4, '#');
      const std::size_t size =
          trainer::CaptionNote(c.facts, c.language, std::span<char>(out.data(), room));
      // Fatal, because the size is the index read next. For a room of 10 and a four-byte character
      // starting at byte 6, the character and the NUL would need 11, so the note ends at size 6,
      // the shortest the next bound allows.
      ASSERT_LT(size, room);
      EXPECT_EQ(out[size], '\0') << room;
      // Never more than one character, four bytes at most, and the NUL short.
      EXPECT_GE(size + 4, room) << room;
      EXPECT_EQ(std::string_view(out.data(), size), std::string_view(whole, size)) << room;
      // Being a prefix is not enough: half a character at the end would still match the whole
      // note's bytes, and only this check refuses it.
      EXPECT_TRUE(textchecks::IsOneLineOfUtf8(std::string_view(out.data(), size)))
          << testing::PrintToString(std::string(out.data(), size));
      EXPECT_EQ(std::string_view(out.data() + room, 4), "####") << "overrun at " << room;
    }
  }
}

// Rows come as pairs of elevations. Only a game elevated above an unelevated trainer gives
// InFrontAsAdmin; an elevated chat.exe is merely elsewhere, so the name is decided before the
// elevation counts.
TEST(GameFocusDecision, ElevationOnlyMattersForTheGameAndOnlyAboveTheTrainer) {
  struct Case {
    std::vector<std::string_view> names;  // empty: no window has the focus
    bool gameElevated, trainerElevated;
    GameFocus focus;
  };
  const Case cases[] = {
      {{"game.exe"}, false, false, GameFocus::InFront},
      {{"game.exe"}, true, false, GameFocus::InFrontAsAdmin},
      {{"game.exe"}, true, true, GameFocus::InFront},
      {{"game.exe"}, false, true, GameFocus::InFront},
      {{"chat.exe"}, true, false, GameFocus::Elsewhere},
      {{"xterm", "XTerm", "game"}, false, false, GameFocus::InFront},  // the process's name
      {{}, false, false, GameFocus::Elsewhere},
  };
  for (const Case& c : cases) {
    // Built anew for each row, since Add appends. The row with "xterm", "XTerm" and "game" fills
    // all three places, and a match on the last is enough.
    platform::ForegroundProgram program;
    for (const std::string_view name : c.names) program.Add(name);
    program.elevated = c.gameElevated;
    // A null program stands for no window having the focus, which is a different thing from a
    // program without names.
    const GameFocus focus = trainer::DecideGameFocus(
        "game.exe", c.names.empty() ? nullptr : &program, c.trainerElevated);
    EXPECT_EQ(focus, c.focus) << testing::PrintToString(c.names) << " elevated " << c.gameElevated
                              << "/" << c.trainerElevated;
  }
  // With no game named the answer is NoGameNamed whatever is in front, even a program that other
  // rows take for the game.
  platform::ForegroundProgram game;
  game.Add("game.exe");
  EXPECT_EQ(trainer::DecideGameFocus("", &game, false), GameFocus::NoGameNamed);
}

// The program has no names here, only the flag, so the answer cannot come from a comparison. It is
// the same at either elevation of the trainer.
TEST(GameFocusDecision, AProgramTheSystemWillNotNameMayBeTheGame) {
  platform::ForegroundProgram unknown;
  unknown.unidentified = true;
  for (const bool trainerElevated : {false, true}) {
    EXPECT_EQ(trainer::DecideGameFocus("game.exe", &unknown, trainerElevated),
              GameFocus::Unidentified);
  }
  EXPECT_EQ(trainer::DecideGameFocus("", &unknown, false), GameFocus::NoGameNamed);
}

// An empty name and one a byte over the limit are dropped whole, without using up a place. Of the
// four that remain the first three are kept and "d" is ignored: a shortened name could match the
// wrong game.
TEST(ForegroundProgram, KeepsOnlyWholeNames) {
  platform::ForegroundProgram program;
  program.Add("");
  program.Add(std::string(platform::ForegroundProgram::kMaxNameBytes + 1, 'x'));
  program.Add("a");
  program.Add("b");
  program.Add("c");
  program.Add("d");
  ASSERT_EQ(program.count, 3u);
  EXPECT_EQ(program.Name(0), "a");
  EXPECT_EQ(program.Name(2), "c");
}

// Drives the trainer's start and focus handling directly, without the command line. A test sets
// the focus before Start when the first decision matters, because the keys are taken or left at
// the start already.
class NamedGame : public FakeTrainerTest {
 protected:
  static constexpr platform::UnitId kWindow = 0, kReceiver = 3;

  // Starts the trainer's window events as the form would, with `game` named.
  void Start(std::string_view game, trainer::Settings settings = {}) {
    settings.game = game;
    // Configuring comes before starting, so that the first look at the focus already knows the
    // game and the bindings.
    Program().Configure(settings);
    Program().Start({&form_, kWindow, kReceiver});
  }
  // Finds the id of a key bound without modifiers: the whole chord is compared, so '3' does not
  // find Ctrl+3. The result is 0 when nothing matches, with no test failure of its own.
  static std::int32_t IdOfKey(char key) {
    for (const trainer::RegisteredKey& registered : Program().Keys()) {
      if (registered.binding.chord ==
          platform::HotkeyChord{static_cast<platform::HotkeyKey>(key), 0}) {
        return registered.id;
      }
    }
    return 0;
  }
  const platform::Form form_{};
};

TEST_F(NamedGame, TheDigitsAreTheTrainersOnlyWhileTheGameHasTheFocus) {
  MoveFocusTo({"chat.exe"});
  Start("Game.exe");
  EXPECT_TRUE(HeldKeys().empty()) << "started with another program in front";
  // The caption spells the game as the settings do, "Game.exe", although the comparison below
  // ignores case.
  EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 \xE7\xAD\x89\xE5\xBE\x85 Game.exe");

  MoveFocusTo({"game.exe"});
  EXPECT_EQ(HeldKeys(), AllDigits());
  EXPECT_EQ(fake().captionNote, "");
  MoveFocusTo({"GAME.EXE"});  // a look that finds nothing new
  Program().OnHotkey(IdOfKey('3'));
  EXPECT_EQ(Typed(), "QUILTBOX");

  MoveFocusTo({"chat.exe"});
  EXPECT_TRUE(HeldKeys().empty());
  MoveFocusToNothing();
  EXPECT_TRUE(HeldKeys().empty());
  MoveFocusTo({"game.exe"});
  EXPECT_EQ(HeldKeys(), AllDigits());
  // Counted over the whole test: the second look at the game, and the step from the chat to no
  // window at all, must not ask for anything again.
  EXPECT_EQ(fake().redundantHotkeyRequests, 0) << "a key taken or handed back twice";
}

TEST_F(NamedGame, APressTakenJustBeforeTheFocusLeftGoesOnAsTheDigit) {
  MoveFocusTo({"game.exe"});
  Start("game.exe");
  // The focus moves, and the press comes before the system's news of it.
  fake().foreground->count = 0;
  // Written straight into the fake instead of through MoveFocusTo, so the trainer is not told. It
  // has to look for itself when the press arrives.
  fake().foreground->Add("chat.exe");
  Program().OnHotkey(IdOfKey('8'));
  EXPECT_EQ(Typed(), "8") << "no code, the digit itself";
  // The late press also brings the state up to date: the keys are handed back and the caption
  // waits for the game before any news of the focus comes.
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_NE(fake().captionNote.find("game.exe"), std::string::npos);
}

// The system keeps the trainer's input from an elevated game's window, yet lets Ctrl and Alt
// hotkeys reach the trainer over it: taken, Ctrl+3 would reach neither. Every key goes back to
// the game, and the caption says why nothing types.
TEST_F(NamedGame, AnElevatedGameGetsEveryKeyBackAndTheCaptionSaysWhy) {
  trainer::Settings settings;
  // The default bindings go first, so the three added below are the only keys, which the count of
  // 3 at the end relies on.
  settings.bindings = {};
  const trainer::Action quiltbox = trainer::Action::Type("QUILTBOX");
  settings.bindings.Add({{'3', 0}, quiltbox});
  settings.bindings.Add({{'3', platform::kModifierCtrl}, quiltbox});
  settings.bindings.Add({{0x74, platform::kModifierAlt | platform::kModifierShift},  // Alt+Shift+F5
                         trainer::Action::Type("GOBLET")});
  MoveFocusTo({"chat.exe"});
  Start("game.exe", settings);
  MoveFocusTo({"game.exe"}, /*elevated=*/true);
  EXPECT_TRUE(fake().heldHotkeys.empty());
  EXPECT_NE(fake().captionNote.find("run the trainer as administrator"), std::string::npos)
      << fake().captionNote;
  // Keys() still lists the bindings while none is held, so a late press can be played. Unlike the
  // late press over an ordinary program, it is not passed on as a digit either.
  Program().OnHotkey(Program().Keys()[1].id);
  EXPECT_EQ(Typed(), "") << "a press taken just before goes nowhere it cannot arrive";
  // The same game without elevation: all three keys are taken again and the note disappears, with
  // no restart.
  MoveFocusTo({"game.exe"});
  EXPECT_EQ(fake().heldHotkeys.size(), 3u);
  EXPECT_EQ(fake().captionNote, "");
}

TEST_F(NamedGame, AnUnidentifiedProgramKeepsTheKeysAndTheCaptionSaysSo) {
  MoveFocusTo({"chat.exe"});
  Start("game.exe");
  ASSERT_TRUE(HeldKeys().empty());
  // A program with no names and only the flag, set without news; RefreshGameFocus below makes the
  // trainer look.
  fake().foreground = platform::ForegroundProgram{};
  fake().foreground->unidentified = true;
  Program().RefreshGameFocus();
  EXPECT_EQ(HeldKeys(), AllDigits()) << "the keys are not handed back on a guess";
  EXPECT_NE(fake().captionNote.find("could not be identified"), std::string::npos)
      << fake().captionNote;
  // The press types its code, not the bare digit: an unidentified program is treated as the game
  // here too.
  Program().OnHotkey(IdOfKey('5'));
  EXPECT_EQ(Typed(), "GOBLET");
  MoveFocusTo({"chat.exe"});
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_EQ(fake().captionNote.find("could not be identified"), std::string::npos);
}

TEST_F(NamedGame, NoGameNamedWatchesNothingAndTakesEveryPress) {
  MoveFocusTo({"chat.exe"});
  Start("");
  EXPECT_EQ(fake().foregroundWatch, nullptr);
  EXPECT_EQ(HeldKeys(), AllDigits());
  EXPECT_EQ(fake().captionNote, "");
  Program().OnHotkey(IdOfKey('5'));
  EXPECT_EQ(Typed(), "GOBLET");
}

// Goes through app::RunWithArguments, so the settings file, the command line and the trainer's
// start are tested together.
class SettingsAtStart : public FakeTrainerTest {};

TEST_F(SettingsAtStart, TheFileNamesTheGameAndTheCommandLineOverridesIt) {
  struct Case {
    std::string file;
    std::vector<std::string_view> arguments;
    std::string_view game;
    int pace;
  };
  // The first file has a byte order mark and CRLF line ends, neither of which may end up in a name
  // or value. Overriding works setting by setting: --game=b.exe leaves the file's pace of 30, and
  // --pace=0 replaces it, so a zero counts as given.
  const Case cases[] = {
      {"\xEF\xBB\xBFpace = 30\r\ngame = \xE6\xB8\xB8\xE6\x88\x8F.exe\r\n",
       {},
       "\xE6\xB8\xB8\xE6\x88\x8F.exe",
       30},
      {"pace = 30\ngame = a.exe\n", {"--game=b.exe"}, "b.exe", 30},
      {"pace = 30\ngame = a.exe\n", {"--pace=0"}, "a.exe", 0},
      {"; nothing set\n", {}, "", 0},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().settingsText = c.file;
    EXPECT_EQ(app::RunWithArguments(c.arguments), 0) << c.file;
    EXPECT_TRUE(fake().notices.empty()) << c.file;
    // Named, the game is waited for while nothing is in front.
    EXPECT_EQ(fake().captionNote,
              c.game.empty() ? "" : " \xE2\x80\x94 \xE7\xAD\x89\xE5\xBE\x85 " + std::string(c.game))
        << c.file;
    EXPECT_EQ(Program().typist().pace(), c.pace) << c.file;
    // The focus is watched exactly when a game is named, wherever the name came from.
    EXPECT_EQ(fake().foregroundWatch != nullptr, !c.game.empty()) << c.file;
  }
}

TEST_F(SettingsAtStart, ABadOrUnreadableFileIsBadUsageWithNoWindowAndNoHotkeys) {
  struct Case {
    // A reason that is not empty makes the reading itself fail; the file's text is then of no
    // account, as in the last row.
    std::string file, reason;
    std::vector<std::string_view> says;
  };
  const Case cases[] = {
      {"pace = 30\nspeed = 2\n", "", {"vantrope-trainer.ini", "line 2"}},
      {"game =\n", "", {"vantrope-trainer.ini", "line 1"}},
      {"", "Permission denied", {"vantrope-trainer.ini", "Permission denied"}},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().settingsText = c.file;
    fake().settingsReason = c.reason;
    // The argument is valid on its own, so the bad usage can only come from the file, and a good
    // command line does not make up for it.
    EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--pace=5"}),
              app::kBadUsageStatus);
    ASSERT_EQ(fake().notices.size(), 1u) << c.file;
    EXPECT_EQ(fake().notices[0].kind, platform::Notice::Error);
    const std::string& text = fake().notices[0].text;
    for (const std::string_view want : c.says) {
      EXPECT_NE(text.find(want), std::string::npos) << text;
    }
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
    // Nothing was loaded and no key was asked for: the file is judged before the window and the
    // hotkeys exist.
    EXPECT_EQ(fake().loaded, nullptr);
    EXPECT_TRUE(fake().hotkeyCalls.empty());
  }
  // --help still helps with a bad file beside the program.
  platform::fake::Reset();
  // The same kind of file that stops a normal start, yet the status is 0, so a request for help
  // does not depend on the settings.
  fake().settingsText = "bogus\n";
  EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--help"}), 0);
}

}  // namespace
