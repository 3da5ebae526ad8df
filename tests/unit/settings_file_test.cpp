// The settings file the program makes for the user to edit, and the --settings request that
// makes it and says where it is.

#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "app/trainer_main.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"

namespace {

using app::Options;

// Whether the options hold each setting of the table, by its name. A row without an entry here
// fails the tests below: a new setting must be checked too.
const std::map<std::string_view, std::function<bool(const Options&)>> kGiven = {
    {"pace", [](const Options& o) { return o.paceMs.has_value(); }},
    {"game", [](const Options& o) { return o.game.has_value(); }},
    {"hotkey", [](const Options& o) { return o.hotkeys.has_value(); }},
    {"repeat", [](const Options& o) { return o.repeats.has_value(); }},
    {"language", [](const Options& o) { return o.language.has_value(); }},
    {"hidden", [](const Options& o) { return o.hidden.has_value(); }},
    {"tray", [](const Options& o) { return o.tray.has_value(); }},
};

// The settings `text` gives, by name; "(bad line N: PROBLEM)" when the reader refuses it, and
// "(sections)" when it has any.
std::vector<std::string> SettingsGiven(std::string_view text) {
  Options options;
  app::GameSections sections;
  const app::SettingsError error = app::ReadSettings(text, options, sections);
  if (error.line != 0) {
    return {"(bad line " + std::to_string(error.line) + ": " + std::string(error.problem) + ")"};
  }
  std::vector<std::string> given;
  if (sections.count != 0) given.emplace_back("(sections)");
  for (const auto& [name, has] : kGiven) {
    if (has(options)) given.emplace_back(name);
  }
  return given;
}

TEST(CommentedSettings, ExplainsEverySettingAndGivesNone) {
  const std::string text(app::CommentedSettingsText());
  EXPECT_EQ(SettingsGiven(text), std::vector<std::string>{});
  // What the file is, for someone who opens it knowing nothing.
  for (const std::string_view says : {"vantrope-trainer", "'#'", "[their-game.exe]"}) {
    EXPECT_NE(text.find(says), std::string::npos) << says;
  }
  for (const app::Setting& setting : app::SettingTable()) {
    EXPECT_EQ(kGiven.count(setting.name), 1u)
        << "no check of whether " << setting.name << " is given";
    EXPECT_FALSE(setting.explanation.empty()) << setting.name;
    const std::string entry = "# " + std::string(setting.explanation) + "\n# " +
                              std::string(setting.name) + " = " + std::string(setting.sample) +
                              "\n";
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
  // Read in any editor, in an 80-column window too.
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_TRUE(text.ends_with('\n'));
}

// Each setting taken up as a user would, by removing the '#' before it: the file gives that
// setting and no other.
TEST(CommentedSettings, RemovingASettingsHashGivesThatSettingAlone) {
  const std::string text(app::CommentedSettingsText());
  for (const app::Setting& setting : app::SettingTable()) {
    const std::string line = "\n# " + std::string(setting.name) + " = ";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << setting.name;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << setting.name << " comes twice";
    std::string taken = text;
    taken.erase(at + 1, 2);
    EXPECT_EQ(SettingsGiven(taken), std::vector<std::string>{std::string(setting.name)})
        << taken.substr(at + 1, taken.find('\n', at + 1) - at - 1);
  }
}

class SettingsRequest : public FakeTrainerTest {
 protected:
  static int Run() { return app::RunWithArguments(std::vector<std::string_view>{"--settings"}); }
};

// --settings with no file: the commented one is made, and its path is the whole of the notice.
TEST_F(SettingsRequest, MakesTheCommentedFileAndShowsItsPath) {
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(fake().settingsText.has_value());
  EXPECT_EQ(*fake().settingsText, app::CommentedSettingsText());
  ASSERT_EQ(fake().notices.size(), 1u);
  EXPECT_EQ(fake().notices[0].kind, platform::Notice::Information);
  EXPECT_EQ(fake().notices[0].text, fake().settingsPath);
  EXPECT_EQ(fake().loaded, nullptr) << "no window";
  EXPECT_TRUE(fake().hotkeyCalls.empty()) << "no hotkey";
  EXPECT_EQ(fake().instanceClaims, 0) << "a request, whether or not a trainer runs";
}

// A file that is there, the user's or one that cannot be read, stays as it is; the path is
// shown all the same, and the trainer runs from the file as before.
TEST_F(SettingsRequest, LeavesAFileThatIsThereAsItIs) {
  struct Case {
    std::optional<std::string> text;
    std::string unreadable;
  };
  const Case cases[] = {
      {std::string("pace = 20\n"), ""},
      {std::string(""), ""},
      {std::nullopt, "it is a folder"},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().settingsText = c.text;
    fake().settingsReason = c.unreadable;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(fake().settingsText, c.text);
    ASSERT_EQ(fake().notices.size(), 1u);
    EXPECT_EQ(fake().notices[0].kind, platform::Notice::Information);
    EXPECT_EQ(fake().notices[0].text, fake().settingsPath);
  }
  Fresh();
  fake().settingsText = "pace = 20\n";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(app::RunWithArguments({}), 0);
  EXPECT_EQ(Program().typist().pace(), 20);
}

TEST_F(SettingsRequest, AFileThatCannotBeMadeIsAnErrorNamingThePathAndWhy) {
  fake().settingsCreationReason = "Permission denied";
  EXPECT_EQ(Run(), app::kSettingsNotMadeStatus);
  EXPECT_FALSE(fake().settingsText.has_value());
  ASSERT_EQ(fake().notices.size(), 1u);
  EXPECT_EQ(fake().notices[0].kind, platform::Notice::Error);
  EXPECT_EQ(fake().notices[0].text, "vantrope-trainer: " + fake().settingsPath +
                                        ": cannot make the settings file (Permission denied)");
}

TEST(CommandLine, SettingsIsARequestThatWinsAsHelpDoes) {
  struct Case {
    std::vector<std::string_view> arguments;
    app::Request request;
  };
  const Case cases[] = {
      {{"--settings"}, app::Request::Settings},
      {{"--pace=20", "--settings", "--bogus"}, app::Request::Settings},
      {{"--settings", "--help"}, app::Request::Settings},
      {{"--help", "--settings"}, app::Request::Help},
      {{"--bogus", "--settings"}, app::Request::BadUsage},
      {{"--settings=x"}, app::Request::BadUsage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::ParseCommandLine(c.arguments).request, c.request)
        << testing::PrintToString(c.arguments);
  }
  EXPECT_NE(app::UsageText().find("--settings"), std::string_view::npos);
}

}  // namespace
