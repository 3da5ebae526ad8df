// The notification icon: put up unless turned off, its menu in the window's language, and what a
// click on it and each entry of its menu do to the trainer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_file.h"
#include "app/trainer_main.h"
#include "app/trainer_window.h"
#include "platform/fake/fake_backend.h"
#include "tests/unit/fake_trainer_test.h"

namespace {

using platform::IconCommand;
using platform::fake::UseIcon;

class NotificationIcon : public FakeTrainerTest {
 protected:
  static void Start(std::vector<std::string_view> arguments) {
    ASSERT_EQ(app::RunWithArguments(arguments), 0);
    ASSERT_NE(fake().loaded, nullptr);
  }
  static bool WindowShown() { return platform::IsVisible(app::trainerWindow, app::TrainerWindow); }
};

TEST_F(NotificationIcon, IsThereUnlessTurnedOffWithItsMenuInTheWindowsLanguage) {
  using Menu = std::vector<std::string>;
  const Menu english{"Show", "Hide", "Open settings file", "Quit"};
  // 显示, 隐藏, 打开设置文件, 退出
  const Menu chinese{"\xe6\x98\xbe\xe7\xa4\xba", "\xe9\x9a\x90\xe8\x97\x8f",
                     "\xe6\x89\x93\xe5\xbc\x80\xe8\xae\xbe\xe7\xbd\xae\xe6\x96\x87\xe4\xbb\xb6",
                     "\xe9\x80\x80\xe5\x87\xba"};
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<std::string> file;
    Menu menu;  // empty: no icon
  };
  const Case cases[] = {
      {{}, std::nullopt, chinese},
      {{"--language=en"}, std::nullopt, english},
      {{"--hidden", "--language=en"}, std::nullopt, english},
      {{}, "tray = yes\nlanguage = en\n", english},
      {{"--no-tray"}, std::nullopt, {}},
      {{}, "tray = no\n", {}},
      {{"--no-tray"}, "tray = yes\n", {}},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().settingsText = c.file;
    const std::string what =
        testing::PrintToString(c.arguments) + ", file " + testing::PrintToString(c.file);
    Start(c.arguments);
    ASSERT_EQ(fake().icon.has_value(), !c.menu.empty()) << what;
    if (!fake().icon) continue;
    EXPECT_EQ(fake().icon->window, app::TrainerWindow) << what;
    const platform::fake::ShownIcon& icon = *fake().icon;
    EXPECT_EQ((Menu{icon.show, icon.hide, icon.openSettings, icon.quit}), c.menu) << what;
  }
}

// A click shows the window however it was hidden and hides it however it was shown; Show and
// Hide leave a window as asked whatever it was.
TEST_F(NotificationIcon, AClickTogglesTheWindowAndTheMenuShowsOrHidesIt) {
  Start({});
  ASSERT_TRUE(WindowShown());
  struct Step {
    IconCommand command;
    bool shownAfter;
  };
  const Step steps[] = {
      {IconCommand::ShowOrHide, false}, {IconCommand::ShowOrHide, true}, {IconCommand::Hide, false},
      {IconCommand::Hide, false},       {IconCommand::Show, true},       {IconCommand::Show, true},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(UseIcon(step.command));
    EXPECT_EQ(WindowShown(), step.shownAfter) << static_cast<int>(step.command);
  }
  // A double-click hid it: the icon brings it back, as the show-hide key would.
  Program().OnDoubleClick();
  ASSERT_FALSE(WindowShown());
  UseIcon(IconCommand::ShowOrHide);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(fake().closeRequests, 0);
  EXPECT_TRUE(fake().notices.empty());
}

TEST_F(NotificationIcon, QuitClosesTheWindowAsItsCloseButtonDoes) {
  Start({});
  ASSERT_TRUE(UseIcon(IconCommand::Quit));
  EXPECT_EQ(fake().closeRequests, 1);
  EXPECT_TRUE(WindowShown()) << "closed, not hidden";
}

// "Open settings file" opens the file where it is, made first when there is none; the user's own
// stays as it is; a file that cannot be made, or an editor that will not open, is told of.
TEST_F(NotificationIcon, OpenSettingsFileMakesTheFileWhenMissingAndOpensIt) {
  struct Case {
    std::optional<std::string> file;
    std::string creationFails;
    bool editorOpens;
    std::optional<std::string> fileAfter;
    bool opened;
    std::string_view notice;  // empty: none
  };
  const std::string commented(app::CommentedSettingsText());
  const Case cases[] = {
      {std::nullopt, "", true, commented, true, ""},
      {"pace = 20\n", "", true, "pace = 20\n", true, ""},
      {std::nullopt, "Read-only file system", true, std::nullopt, false,
       ": cannot make the settings file (Read-only file system)"},
      {"pace = 20\n", "", false, "pace = 20\n", true, ": no editor would open the settings file"},
  };
  for (const Case& c : cases) {
    Fresh();
    fake().settingsText = c.file;
    Start({});
    fake().settingsCreationReason = c.creationFails;
    fake().editorOpens = c.editorOpens;
    const std::string what = testing::PrintToString(c.file) + " " + c.creationFails;
    ASSERT_TRUE(UseIcon(IconCommand::OpenSettings));
    EXPECT_EQ(fake().settingsText, c.fileAfter) << what;
    EXPECT_EQ(fake().editedFiles,
              c.opened ? std::vector<std::string>{fake().settingsPath} : std::vector<std::string>{})
        << what;
    if (c.notice.empty()) {
      EXPECT_TRUE(fake().notices.empty()) << what;
    } else {
      ASSERT_EQ(fake().notices.size(), 1u) << what;
      EXPECT_EQ(fake().notices[0].kind, platform::Notice::Error) << what;
      EXPECT_EQ(fake().notices[0].text,
                "vantrope-trainer: " + fake().settingsPath + std::string(c.notice))
          << what;
    }
    EXPECT_TRUE(WindowShown()) << what;
    EXPECT_EQ(fake().closeRequests, 0) << what;
  }
}

}  // namespace
