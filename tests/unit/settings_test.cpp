// The settings file as users write it, how the command line overrides it, and what a user is told
// about a line the trainer cannot take.

#include "app/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "tests/support/flat_settings.h"
#include "tests/support/text_checks.h"

namespace {

using namespace std::string_view_literals;

// The text between quotes, with its line ends and other control characters made visible.
std::string Show(std::string_view text) { return testing::PrintToString(std::string(text)); }

using textchecks::IsOneLineOfUtf8;
using textchecks::Within;

using flatsettings::Read;

TEST(Settings, TextsThatReadWell) {
  const std::string longest = std::string(251, 'g') + ".exe";
  const std::string longestLine = "game = " + longest;
  struct Case {
    std::string_view text;
    int pace;
    std::string_view game;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"\n\n\n", 0, ""},
      {"pace = 30\n", 30, ""},
      {"pace=30", 30, ""},
      {"  pace\t=\t30  \n", 30, ""},
      {"pace = 0040", 40, ""},
      {"pace = 1000", 1000, ""},
      {"game = their-game.exe\n", 0, "their-game.exe"},
      {"game=their-game.exe", 0, "their-game.exe"},
      {"game = their game.exe  ", 0, "their game.exe"},
      {"game = a=b.exe", 0, "a=b.exe"},
      {"game = \xE4\xBB\x96\xE4\xBB\xAC\xE7\x9A\x84\xE6\xB8\xB8\xE6\x88\x8F.exe", 0,
       "\xE4\xBB\x96\xE4\xBB\xAC\xE7\x9A\x84\xE6\xB8\xB8\xE6\x88\x8F.exe"},
      {"game = caf\xC3\xA9.exe\npace = 25\n", 25, "caf\xC3\xA9.exe"},
      {longestLine, 0, longest},
      // Line ends: CR LF, LF, a CR ending the last line, and none at all.
      {"game = their-game.exe\r\npace = 20\r\n", 20, "their-game.exe"},
      {"pace = 20\ngame = their-game.exe\r", 20, "their-game.exe"},
      // A byte order mark, alone or before the first line.
      {"\xEF\xBB\xBF", 0, ""},
      {"\xEF\xBB\xBFpace = 30\r\n", 30, ""},
      {"\xEF\xBB\xBFgame = x.exe", 0, "x.exe"},
      // Comments and blank lines, whatever they hold.
      {"; pace = 5\n# game = x.exe\n\n   \n\t; indented\n  # too\npace = 7\n", 7, ""},
      {"# pace = slow\n;game = C:\\Games\\x.exe\n", 0, ""},
      {"# \xE6\xB8\xB8\xE6\x88\x8F\npace = 3", 3, ""},
      // A later line overrides an earlier one.
      {"pace = 10\npace = 20\n", 20, ""},
      {"game = a.exe\npace = 5\ngame = b.exe\n", 5, "b.exe"},
  };
  for (const Case& c : cases) {
    app::Options options;
    const app::SettingsError error = Read(c.text, options);
    EXPECT_EQ(error.line, 0) << Show(c.text) << ": " << error.problem;
    EXPECT_EQ(options.paceMs.value_or(0), c.pace) << Show(c.text);
    EXPECT_EQ(options.game.value_or(""), c.game) << Show(c.text);
    // The game is the text's own bytes: the caller keeps the text for as long as it runs.
    if (options.game) {
      EXPECT_TRUE(Within(*options.game, c.text)) << Show(c.text);
    }
  }
}

TEST(Settings, AFileWithoutASettingKeepsWhatCameBefore) {
  app::Options options;
  options.paceMs = 40;
  options.game = "earlier.exe";
  EXPECT_EQ(Read("; nothing but a comment\n", options).line, 0);
  EXPECT_EQ(options.paceMs, 40);
  EXPECT_EQ(options.game, "earlier.exe");
  EXPECT_EQ(Read("pace = 10", options).line, 0);
  EXPECT_EQ(options.paceMs, 10);
  EXPECT_EQ(options.game, "earlier.exe");
}

TEST(Settings, BadLinesAreReportedWithTheirNumberAndWhatIsWrong) {
  const std::string tooLong = "game = " + std::string(252, 'g') + ".exe";
  std::string nineGames;
  for (char game = '1'; game <= '9'; ++game) nineGames += std::string("[") + game + ".exe]\n";
  struct Case {
    std::string_view text;
    int line;
    std::string_view problem;  // some of its words
    std::string_view offending;
  };
  const Case cases[] = {
      {"speed = 3", 1, "unknown setting", "speed"},
      {"Pace = 3", 1, "unknown setting", "Pace"},
      {"pace: 30", 1, "no '='", "pace: 30"},
      {"pace 30\n", 1, "no '='", "pace 30"},
      {"  = 30", 1, "no setting's name", "= 30"},
      {"pace =", 1, "pace needs a value", ""},
      {"pace = -1", 1, "whole number from 0 to 1000", "-1"},
      {"pace = 1001", 1, "whole number from 0 to 1000", "1001"},
      {"pace = 99999999999", 1, "whole number from 0 to 1000", "99999999999"},
      {"pace = abc", 1, "whole number from 0 to 1000", "abc"},
      {"pace = 3 0", 1, "whole number from 0 to 1000", "3 0"},
      {"pace = 30 ; slow", 1, "whole number from 0 to 1000", "30 ; slow"},
      {"pace = 30\r\r\n", 1, "whole number from 0 to 1000", "30\r"},
      {"game =", 1, "game needs a value", ""},
      {"game =  \t \r\n", 1, "game needs a value", ""},
      {"game = C:\\Games\\their-game.exe", 1, "without a folder", "C:\\Games\\their-game.exe"},
      {"game = games/their-game.exe", 1, "without a folder", "games/their-game.exe"},
      {"game = /usr/games/x", 1, "without a folder", "/usr/games/x"},
      {"game = their\x01game.exe", 1, "control characters", "their\x01game.exe"},
      {"game = their\x7Fgame.exe", 1, "control characters", "their\x7Fgame.exe"},
      {"game = their\xC2\x85game.exe", 1, "control characters", "their\xC2\x85game.exe"},
      {tooLong, 1, "over 255 bytes", std::string_view(tooLong).substr(7)},
      // What is not UTF-8 text is reported as such, comments too, and nothing of it shown.
      {"game = caf\xE9.exe", 1, "not UTF-8", ""},
      {"# caf\xE9\npace = 3", 1, "not UTF-8", ""},
      {"game = \xC0\xAE.exe", 1, "not UTF-8", ""},
      {"game = \xED\xA0\x80.exe", 1, "not UTF-8", ""},
      {"pace = 3\ngame = x\xE6\xB8", 2, "not UTF-8", ""},
      {"pace = 3\0\n"sv, 1, "NUL", ""},
      {"; \0\npace = 3"sv, 1, "NUL", ""},
      {"pace = 3\n\0"sv, 2, "NUL", ""},
      {"\xFF\xFEp\0a\0c\0e\0"sv, 1, "UTF-16", ""},
      {"\xFE\xFF\0p\0a\0c\0e"sv, 1, "UTF-16", ""},
      // Line numbers count every line, blank, comment or CR LF, and not the byte order mark.
      {"; a comment\n\npace = 3\r\nbogus\n", 4, "no '='", "bogus"},
      {"\xEF\xBB\xBF\npace = 1\nspeed = 2", 3, "unknown setting", "speed"},
      {"pace = 1\r\npace = 2\r\n\r\n# x\r\ngame = a/b\r\n", 5, "without a folder", "a/b"},
      // Only a byte order mark at the very start is one.
      {"pace = 1\n\xEF\xBB\xBFpace = 2\n", 2, "unknown setting", "\xEF\xBB\xBFpace"},
      // Games' sections: their headers, what may stand in them, and how many.
  };
  for (const Case& c : cases) {
    app::Options options;
    app::GameSections sections;
    const app::SettingsError error = app::ReadSettings(c.text, options, sections);
    EXPECT_EQ(error.line, c.line) << Show(c.text);
    EXPECT_NE(error.problem.find(c.problem), std::string_view::npos)
        << Show(c.text) << ": " << error.problem;
    EXPECT_EQ(error.offending, c.offending) << Show(c.text);
    if (!error.offending.empty()) {
      EXPECT_TRUE(Within(error.offending, c.text)) << Show(c.text);
    }
  }
}

TEST(Settings, ReadingStopsAtTheFirstBadLine) {
  app::Options options;
  const app::SettingsError error = Read("pace = 5\nspeed = 1\npace = 7\ngame = x.exe\n", options);
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(options.paceMs, 5);
  EXPECT_FALSE(options.game);
}

// Every setting of the file, overridden by the same setting on the command line and by nothing
// else; read through the one table both ways.
TEST(Settings, TheCommandLineOverridesTheFileOptionByOption) {
  struct Case {
    std::string_view file;
    std::vector<std::string_view> arguments;
    std::optional<int> pace;
    std::optional<std::string_view> game;
  };
  const Case cases[] = {
      {"pace = 30\ngame = a.exe", {}, 30, "a.exe"},
      {"pace = 30\ngame = a.exe", {"--pace=0"}, 0, "a.exe"},
      {"pace = 30\ngame = a.exe", {"--pace", "45"}, 45, "a.exe"},
      {"pace = 30\ngame = a.exe", {"--game=b.exe"}, 30, "b.exe"},
      {"pace = 30\ngame = a.exe", {"--game", "b.exe", "--pace=5"}, 5, "b.exe"},
      {"pace = 30\ngame = a.exe",
       {"--pace=1", "--pace=2", "--game=c.exe", "--game=d.exe"},
       2,
       "d.exe"},
      {"", {}, std::nullopt, std::nullopt},
      {"", {"--game=b.exe"}, std::nullopt, "b.exe"},
      {"pace = 0\ngame = a.exe", {"--pace=20"}, 20, "a.exe"},
  };
  for (const Case& c : cases) {
    app::Options fromFile;
    ASSERT_EQ(Read(c.file, fromFile).line, 0) << c.file;
    const app::CommandLine line = app::ParseCommandLine(c.arguments);
    ASSERT_EQ(line.request, app::Request::Run) << testing::PrintToString(c.arguments);
    const app::Options options = app::Combine(fromFile, line.options);
    EXPECT_EQ(options.paceMs, c.pace) << testing::PrintToString(c.arguments);
    EXPECT_EQ(options.game, c.game) << testing::PrintToString(c.arguments);
  }
}

// Each setting is in the help, the usage line and the settings file's "accepted:" list, all made
// from the one table, and in the manual page.
TEST(Settings, EverySettingIsToldOfWhereverSettingsAreListed) {
  std::ifstream manual(VT_SOURCE_DIR "/packaging/vantrope-trainer.1.in");
  ASSERT_TRUE(manual) << "the manual page's source";
  const std::string page{std::istreambuf_iterator<char>(manual), {}};
  const app::CommandLine bad = app::ParseCommandLine(std::vector<std::string_view>{"--x"});
  char usage[1024];
  const std::string_view usageLine(usage, app::DescribeBadUsage(bad, usage));
  for (const app::Setting& setting : app::SettingTable()) {
    // A switch that is on unless turned off is named on the command line to turn it off.
    const std::string option =
        (setting.onUnlessTurnedOff ? "--no-" : "--") + std::string(setting.name);
    EXPECT_NE(app::UsageText().find("  " + option), std::string_view::npos) << option;
    EXPECT_NE(app::UsageText().find("    " + std::string(setting.name) + " = "),
              std::string_view::npos)
        << "the file's example has " << setting.name;
    EXPECT_NE(usageLine.find("[" + option), std::string_view::npos) << option;
    EXPECT_NE(
        app::AcceptedText().find(std::string(setting.name) + " = " + std::string(setting.accepted)),
        std::string_view::npos)
        << setting.name;
    // The manual page's source escapes each hyphen.
    std::string manualOption;
    for (const char c : option) manualOption += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(manualOption), std::string::npos) << "the manual page has " << option;
  }
}

constexpr std::string_view kPath = "/home/ann/.config/vantrope-trainer/vantrope-trainer.ini";

std::string DescribeError(std::string_view path, std::string_view text) {
  app::Options options;
  const app::SettingsError error = Read(text, options);
  char out[512];
  return std::string(out, app::DescribeSettingsError(path, error, out));
}

TEST(Settings, TheMessageNamesTheFileTheLineAndWhatIsAccepted) {
  struct Case {
    std::string_view path;
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {kPath, "pace = 30\ngame = C:\\Games\\their-game.exe\n",
       "vantrope-trainer: /home/ann/.config/vantrope-trainer/vantrope-trainer.ini, line 2: "
       "'C:\\Games\\their-game.exe': the game is named by its program file name alone, without "
       "a folder (accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY ACTION, "
       "repeat = CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
      {"C:\\Tools\\vantrope-trainer.ini", "; speed\n\n\n\n\n\n\n\n\n\n\nspeed = 3",
       "vantrope-trainer: C:\\Tools\\vantrope-trainer.ini, line 12: 'speed': unknown setting "
       "(accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY ACTION, repeat = "
       "CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
      {"t.ini", "game =",
       "vantrope-trainer: t.ini, line 1: game needs a value, as in game = their-game.exe "
       "(accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY ACTION, repeat = "
       "CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
      // What the user gave that would break the line shows as '?'.
      {"t.ini", "game = a\tb.exe",
       "vantrope-trainer: t.ini, line 1: 'a?b.exe': the game's program file name cannot hold "
       "control characters (accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY "
       "ACTION, repeat = CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
      {"odd\nname\xFF.ini", "pace = x",
       "vantrope-trainer: odd?name?.ini, line 1: 'x': pace must be a whole number from 0 to 1000 "
       "(accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY ACTION, repeat = "
       "CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
      {"\xE8\xAE\xBE\xE7\xBD\xAE.ini", "pace = 3\0"sv,
       "vantrope-trainer: \xE8\xAE\xBE\xE7\xBD\xAE.ini, line 1: a NUL byte: the file must be "
       "UTF-8 text (accepted: pace = MS from 0 to 1000, game = PROGRAM.exe, hotkey = KEY ACTION, "
       "repeat = CODE SECONDS, language = zh|en, hidden = yes|no, "
       "tray = yes|no)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribeError(c.path, c.text), c.message) << Show(c.text);
  }
}

TEST(Settings, AnUnreadableFileIsNamedWithTheReason) {
  char out[256];
  const std::size_t size =
      app::DescribeUnreadableSettings(kPath, "Permission denied", std::span<char>(out));
  EXPECT_EQ(std::string_view(out, size),
            "vantrope-trainer: /home/ann/.config/vantrope-trainer/vantrope-trainer.ini: cannot "
            "read the settings file (Permission denied)");
}

// Cut anywhere, a message is still one line of whole UTF-8 characters, and never overruns.
TEST(Settings, AMessageCutShortStaysWholeCharacters) {
  const std::string_view path = "\xE8\xAE\xBE\xE7\xBD\xAE/\xE6\xB8\xB8\xE6\x88\x8F.ini";
  app::Options options;
  const app::SettingsError error =
      Read("game = \xE4\xBB\x96\xE4\xBB\xAC/\xE6\xB8\xB8.exe", options);
  char whole[512];
  const std::size_t wholeSize = app::DescribeSettingsError(path, error, whole);
  ASSERT_LT(wholeSize, sizeof whole);
  for (std::size_t room = 0; room <= wholeSize + 1; ++room) {
    std::vector<char> out(room + 8, '#');
    const std::size_t size =
        app::DescribeSettingsError(path, error, std::span<char>(out.data(), room));
    if (room == 0) {
      ASSERT_EQ(size, 0u);
    } else {
      ASSERT_LT(size, room);
      EXPECT_EQ(out[size], '\0') << room;
      // Its characters take three bytes at most, and the NUL one.
      EXPECT_GE(size + 3, room) << "less than one character short";
    }
    EXPECT_EQ(std::string_view(out.data(), size), std::string_view(whole, size));
    EXPECT_TRUE(IsOneLineOfUtf8(std::string_view(out.data(), size))) << room;
    EXPECT_EQ(std::string_view(out.data() + room, 8), "########") << "overrun at " << room;
  }
}

}  // namespace
