// A set of keys for each game: the settings file's sections, how each set is made from the
// settings before the sections and the command line, and the trainer following the games as the
// focus moves among them and other programs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "app/trainer_main.h"
#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"
#include "trainer/bindings.h"

namespace {

using platform::fake::MoveFocusTo;
using platform::fake::MoveFocusToNothing;

// gtest prints a std::string quoted and with its line ends escaped, so LF and CR LF can be told
// apart when a case fails.
std::string Show(std::string_view text) { return testing::PrintToString(std::string(text)); }

// "F5 iddqd, 3 QUILTBOX": each binding's key and what it types (show-hide as such).
std::string Describe(const trainer::Bindings& bindings) {
  // The order is that of View(), so expected texts must list keys as they were bound; a set with
  // no bindings gives an empty text.
  std::string out;
  for (const trainer::Binding& binding : bindings.View()) {
    std::array<char, 32> name;
    const std::size_t size = trainer::ChordName(binding.chord, name);
    if (!out.empty()) out += ", ";
    // ChordName returns how many characters it wrote, and only those are taken: the rest of the
    // array was never initialised.
    out += std::string(name.data(), size) + " ";
    out += binding.action.kind == trainer::Action::Kind::ShowHide
               ? std::string("show-hide")
               : std::string(binding.action.code);
  }
  return out;
}

TEST(GameSections, ReadFromTheFileAfterTheSettingsForEveryGame) {
  struct Case {
    std::string_view text;
    int commonPace;                     // -1: not given
    std::vector<std::string> sections;  // "game: keys" for each
  };
  const Case cases[] = {
      {"pace = 20\n[their-game.exe]\nhotkey = 3 QUILTBOX\n[other-game.exe]\nhotkey = F5 "
       "\"iddqd\"\nrepeat = \"{Enter}money{Enter}\" 60\n",
       20,
       {"their-game.exe: 3 QUILTBOX", "other-game.exe: F5 iddqd"}},
      // Blanks inside and around the brackets; comments and blank lines in a section; a section
      // with nothing of its own; CR LF.
      {"[ a game.exe ]\r\n; its keys\r\n\r\nhotkey=F1 show-hide\r\n  [b.exe]  \r\n",
       -1,
       {"a game.exe: F1 show-hide", "b.exe: "}},
      {"[\xE6\xB8\xB8\xE6\x88\x8F.exe]\n", -1, {"\xE6\xB8\xB8\xE6\x88\x8F.exe: "}},
      // Eight is as many as there may be; a key bound in two sections is bound in each.
      {"[1.exe]\n[2.exe]\n[3.exe]\n[4.exe]\n[5.exe]\n[6.exe]\n[7.exe]\n[8.exe]\nhotkey = F5 "
       "GOBLET\n",
       -1,
       {"1.exe: ", "2.exe: ", "3.exe: ", "4.exe: ", "5.exe: ", "6.exe: ", "7.exe: ",
        "8.exe: F5 GOBLET"}},
  };
  for (const Case& c : cases) {
    app::Options common;
    app::GameSections sections;
    const app::SettingsError error = app::ReadSettings(c.text, common, sections);
    ASSERT_EQ(error.line, 0) << Show(c.text) << ": " << error.problem;
    // -1 lies outside the 0 to 1000 that pace accepts, so a pace left out cannot pass for a given
    // pace of 0.
    EXPECT_EQ(common.paceMs.value_or(-1), c.commonPace) << Show(c.text);
    EXPECT_FALSE(common.hotkeys) << "a section's keys stay in it: " << Show(c.text);
    std::vector<std::string> read;
    for (const app::GameSection& section : sections.View()) {
      // A section that binds nothing holds no hotkeys at all; the empty set put in its place makes
      // the expected entry end after the blank, as in "b.exe: ".
      read.push_back(std::string(section.game) + ": " +
                     Describe(section.options.hotkeys.value_or(trainer::Bindings{})));
    }
    EXPECT_EQ(read, c.sections) << Show(c.text);
  }
}

TEST(GameSections, EachSetHasTheCommonSettingsUnderItsOwnAndTheCommandLineOverBoth) {
  constexpr std::string_view kFile =
      "pace = 20\nrepeat = QUILTBOX 60\n"
      "[a.exe]\nhotkey = F5 \"iddqd\"\n"
      "[b.exe]\npace = 0\nrepeat = \"{Enter}money{Enter}\" 30\n";
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string> sets;  // "game pace: keys / repeats"
  };
  // A list given at a nearer level replaces the farther one whole. The repeat of b.exe drops the
  // common QUILTBOX 60, and the single F5 of a.exe leaves none of the built-in keys, while b.exe,
  // for which no level binds a key, gets all eight of those.
  const Case cases[] = {
      {{},
       {"a.exe 20: F5 iddqd / QUILTBOX 60",
        "b.exe 0: 1 FLAMINGOJAR, 2 MARBLEGATEWHISTLES, 3 QUILTBOX, 4 CRISPWAFFLES, 5 GOBLET, 6 "
        "TORNADO, 8 HUMMINGBIRDSWEEPCLOUD, 9 PUMPKINLANTERNSGLOWDIM / {Enter}money{Enter} 30"}},
      // The command line's keys are every game's keys; its pace and repeats likewise.
      {{"--hotkey=F6 show-hide", "--pace=5", "--repeat=GOBLET 9"},
       {"a.exe 5: F6 show-hide / GOBLET 9", "b.exe 5: F6 show-hide / GOBLET 9"}},
  };
  for (const Case& c : cases) {
    app::Options common;
    app::GameSections sections;
    ASSERT_EQ(app::ReadSettings(kFile, common, sections).line, 0);
    const app::CommandLine line = app::ParseCommandLine(c.arguments);
    ASSERT_EQ(line.request, app::Request::Run);
    trainer::GameSets sets;
    ASSERT_EQ(app::GameSetsOf(sections, common, line.options, sets).line, 0);
    std::vector<std::string> made;
    for (const trainer::GameSet& set : sets.View()) {
      std::string repeats;
      for (const trainer::Repeat& repeat : set.repeats.View()) {
        // Nothing separates one repeat from the next, which is enough while each set here ends up
        // with one; a case with two would need a separator.
        repeats += std::string(repeat.code.text) + " " + std::to_string(repeat.seconds);
      }
      made.push_back(std::string(set.game) + " " + std::to_string(set.paceMs) + ": " +
                     Describe(set.bindings) + " / " + repeats);
    }
    EXPECT_EQ(made, c.sets);
  }
}

// Reading the text succeeds, as the limit is on the keys of all the sections together and is
// checked only when GameSetsOf makes the sets. The totals are 12 after the first section, 24 after
// the second and 33 after the third, so the third is the one named.
TEST(GameSections, MoreKeysInAllThanTheSystemHoldsIsNamedAtTheLastSection) {
  // 33 different keys: F1-F24 and Alt+F1-Alt+F9 over three sections.
  std::string text = "[1.exe]\n";
  for (int key = 1; key <= 12; ++key) text += "hotkey = F" + std::to_string(key) + " GOBLET\n";
  text += "[2.exe]\n";
  for (int key = 13; key <= 24; ++key) text += "hotkey = F" + std::to_string(key) + " GOBLET\n";
  text += "[3.exe]\n";
  for (int key = 1; key <= 9; ++key) text += "hotkey = Alt+F" + std::to_string(key) + " GOBLET\n";
  app::Options common;
  app::GameSections sections;
  ASSERT_EQ(app::ReadSettings(text, common, sections).line, 0);
  trainer::GameSets sets;
  const app::SettingsError error = app::GameSetsOf(sections, common, {}, sets);
  EXPECT_EQ(error.line, sections.items[2].line);
  EXPECT_NE(error.problem.find("more than 32"), std::string_view::npos) << error.problem;
  // One key fewer fits.
  text.erase(text.rfind("hotkey"));
  // ReadSettings leaves a setting it does not meet as it was, so the second reading starts from
  // empty results and owes nothing to the first.
  common = {};
  sections = {};
  ASSERT_EQ(app::ReadSettings(text, common, sections).line, 0);
  EXPECT_EQ(app::GameSetsOf(sections, common, {}, sets).line, 0);
}

// The program as it starts with a settings file of games' sections.
class SectionsAtStart : public FakeTrainerTest {
 protected:
  // The two games differ in everything a change of focus must switch: a.exe takes the common pace
  // and has a repeat, b.exe has a pace of its own and no repeat. F5 is bound in both to different
  // codes, so a key that stays held must still change what it types.
  static constexpr std::string_view kFile =
      "pace = 20\n"
      "[a.exe]\n"
      "hotkey = F5 \"iddqd\"\n"
      "repeat = \"{Enter}money{Enter}\" 60\n"
      "[b.exe]\n"
      "pace = 0\n"
      "hotkey = 3 QUILTBOX\n"
      "hotkey = F5 GOBLET\n";

  // The names are made with no modifiers, which suits kFile, where every key is bare; Ctrl+F5
  // would show here as F5.
  static std::set<std::string> HeldKeys() {
    std::set<std::string> keys;
    for (const auto& [id, key] : fake().heldHotkeys) {
      std::array<char, 32> name;
      keys.insert(std::string(name.data(), trainer::ChordName({key, 0}, name)));
    }
    return keys;
  }
  // The name must be one that ParseChord accepts, since its result is used unchecked. 0 means that
  // the trainer has no such key.
  static std::int32_t IdOfKey(std::string_view name) {
    for (const trainer::RegisteredKey& key : Program().Keys()) {
      if (key.binding.chord == *trainer::ParseChord(name)) return key.id;
    }
    return 0;
  }
  // A text the fake has recorded for the list comes first; without one, the list still shows what
  // the window's own table gives it.
  static std::string KeyList() {
    const auto shown = fake().unitTexts.find(app::KeyList);
    return shown == fake().unitTexts.end()
               ? std::string(app::trainerWindow.units[app::KeyList].text)
               : shown->second;
  }
  // In milliseconds, with 0 for a timer that does not run; as with the key list, the window's
  // table answers when the fake has no period recorded.
  static std::int32_t FirstRepeatPeriod() {
    const auto set = fake().timerPeriods.find(app::FirstRepeatTimer);
    return set == fake().timerPeriods.end()
               ? app::trainerWindow.units[app::FirstRepeatTimer].timerPeriodMs
               : set->second;
  }
  // At a pace above 0 a code goes out over several wakes, so a test must fire them until none is
  // left before it looks at what was typed.
  static void TypeOut() {
    while (platform::fake::FireWake()) {
    }
  }
};

TEST_F(SectionsAtStart, EachGameInFrontHasItsOwnKeysAndNoOtherProgramHasAny) {
  fake().settingsText = std::string(kFile);
  // The focus is set before the program runs, so the start itself is tested with no game in front.
  MoveFocusTo({"editor.exe"});
  ASSERT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--language=en"}), 0);
  EXPECT_TRUE(fake().notices.empty());
  EXPECT_TRUE(HeldKeys().empty());
  EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 waiting for a.exe, b.exe");
  // Until a game comes to the front, the first game's keys are listed, and no repeat runs.
  EXPECT_NE(KeyList().find("F5 iddqd"), std::string::npos) << KeyList();
  EXPECT_EQ(FirstRepeatPeriod(), 0);

  // Both ways between the two games and the other program.
  for (int round = 0; round < 2; ++round) {
    MoveFocusTo({"a.exe"});
    EXPECT_EQ(HeldKeys(), (std::set<std::string>{"F5"}));
    EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 keys for a.exe");
    EXPECT_NE(KeyList().find("F5 iddqd"), std::string::npos) << KeyList();
    EXPECT_EQ(FirstRepeatPeriod(), 60000);
    EXPECT_EQ(Program().typist().pace(), 20);
    // The fake keeps adding to its key events, so they are cleared before each press to leave only
    // what that press types.
    fake().keyEvents.clear();
    Program().OnHotkey(IdOfKey("F5"));
    TypeOut();
    // The bound code is in small letters, but a key event carries the letter key's code, which is
    // the same in either case.
    EXPECT_EQ(Typed(), "IDDQD");

    // The game is matched whatever the case of its letters, and the caption keeps the spelling of
    // the settings file.
    MoveFocusTo({"B.EXE"});
    EXPECT_EQ(HeldKeys(), (std::set<std::string>{"3", "F5"}));
    EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 keys for b.exe");
    EXPECT_EQ(KeyList().find("iddqd"), std::string::npos) << KeyList();
    EXPECT_NE(KeyList().find("F5"), std::string::npos) << KeyList();
    EXPECT_EQ(FirstRepeatPeriod(), 0);
    EXPECT_EQ(Program().typist().pace(), 0);
    fake().keyEvents.clear();
    Program().OnHotkey(IdOfKey("F5"));
    Program().OnHotkey(IdOfKey("3"));
    // No wakes are fired here: at pace 0 a code without waits goes out at once, so the two codes
    // stand whole and in the order pressed.
    EXPECT_EQ(Typed(), "GOBLETQUILTBOX");

    MoveFocusTo({"editor.exe"});
    EXPECT_TRUE(HeldKeys().empty());
    EXPECT_EQ(fake().captionNote, " \xE2\x80\x94 waiting for a.exe, b.exe");
    EXPECT_EQ(FirstRepeatPeriod(), 0);
    // A repeat's tick that comes anyway types nothing.
    fake().keyEvents.clear();
    Program().OnRepeatTimer(0);
    TypeOut();
    EXPECT_EQ(Typed(), "");
  }
  MoveFocusToNothing();
  EXPECT_TRUE(HeldKeys().empty());
  // Counted over the whole test, this covers F5 too, which both games bind, as the focus passes
  // straight from a.exe to b.exe.
  EXPECT_EQ(fake().redundantHotkeyRequests, 0) << "a key taken or handed back twice";
}

// Neither the file nor the command line is wrong alone, so the clash shows only once both are
// read. It must still come before the window is loaded or a hotkey is asked for.
TEST_F(SectionsAtStart, AGameNamedOnTheCommandLineBesideSectionsIsBadUsage) {
  fake().settingsText = std::string(kFile);
  EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{"--game=c.exe"}),
            app::kBadUsageStatus);
  ASSERT_EQ(fake().notices.size(), 1u);
  EXPECT_NE(fake().notices[0].text.find("'c.exe': --game cannot be combined"), std::string::npos)
      << fake().notices[0].text;
  EXPECT_EQ(fake().loaded, nullptr);
  EXPECT_TRUE(fake().hotkeyCalls.empty());
}

}  // namespace

namespace {

// The README's settings files, as a player pastes them.
std::vector<std::string> ReadmeSettingsFiles() {
  // VT_SOURCE_DIR must be a string literal, as it is joined to the path. A README that cannot be
  // opened gives an empty text and so no blocks, which the count in the test below catches.
  std::ifstream file(VT_SOURCE_DIR "/README.md");
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  std::vector<std::string> blocks;
  constexpr std::string_view kOpen = "```ini\n";
  // Each search goes on from the start of the block just copied. Its closing fence cannot be taken
  // for an opening one, since no "ini" follows it.
  for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t end = text.find("```", at);
    blocks.push_back(text.substr(at, end - at));
  }
  return blocks;
}

TEST_F(SectionsAtStart, TheReadmesSettingsFilesStartTheTrainerAsWritten) {
  const std::vector<std::string> files = ReadmeSettingsFiles();
  // Without this the loop could run over no files at all and the test would pass having checked
  // nothing.
  ASSERT_GE(files.size(), 3u);
  for (const std::string& file : files) {
    // Each file gets a new trainer and fake, so a notice or a loaded window can only come from the
    // file at hand.
    Fresh();
    fake().settingsText = file;
    EXPECT_EQ(app::RunWithArguments(std::vector<std::string_view>{}), 0) << file;
    // gtest evaluates the streamed message only on failure, when there is a notice, so notices[0]
    // is not touched while the list is empty.
    EXPECT_TRUE(fake().notices.empty()) << file << fake().notices[0].text;
    EXPECT_NE(fake().loaded, nullptr) << file;
  }
}

}  // namespace
