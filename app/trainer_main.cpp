#include "app/trainer_main.h"

#include <array>

#include "app/instance.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/entry.h"
#include "platform/exit_routine.h"
#include "trainer/game_focus.h"
#include "trainer/state.h"

namespace app {

namespace {

// More than any settings file a person writes by hand.
constexpr std::size_t kMaxSettingsBytes = 16 * 1024;

void ShowError(std::span<const char> text, std::size_t size) {
  const std::string_view caption = trainerWindow.units[TrainerWindow].text;
  platform::ShowNotice(platform::Notice::Error, caption, std::string_view(text.data(), size));
}

// The options the trainer runs with: the settings file's, overridden by the command line's.
// False, after telling the user what is wrong, when the file cannot be read or has a bad line.
bool ResolveOptions(const CommandLine& line, Options& options) {
  std::array<char, kMaxSettingsBytes> text;
  std::array<char, 1024> path;
  const platform::SettingsFile file = platform::ReadSettingsFile(text, path);
  std::array<char, 1024> message;
  Options fromFile;
  switch (file.status) {
    case platform::SettingsStatus::Missing:
      break;
    case platform::SettingsStatus::Unreadable:
      ShowError(message, DescribeUnreadableSettings(file.path, file.reason, message));
      return false;
    case platform::SettingsStatus::Read:
      if (const SettingsError error = ReadSettings(file.text, fromFile); error.line != 0) {
        ShowError(message, DescribeSettingsError(file.path, error, message));
        return false;
      }
      break;
  }
  options = Combine(fromFile, line);
  // The game's name lives on in the trainer's state; the buffers here end with this call.
  trainer::NameGame(options.game);
  options.game = trainer::TheState().game.Name();
  return true;
}

// What this start does about a trainer that may already run in the session.
StartAction ChooseStart() {
  const platform::InstanceClaim claim = platform::ClaimInstance();
  if (claim == platform::InstanceClaim::Claimed) return StartAction::Run;
  const bool elevated = platform::ThisProgramElevated();
  // Only an elevated start has a use for the running trainer's elevation.
  const std::optional<bool> runningElevated =
      elevated && claim == platform::InstanceClaim::HeldElsewhere
          ? platform::RunningInstanceElevated()
          : std::nullopt;
  return DecideStart(claim, elevated, runningElevated);
}

}  // namespace

void OnExit() {
  // A paced code may be holding a key down: let it go, or the game would see it held forever.
  trainer::TheState().typist.Stop();
}

int TrainerMain() {
  platform::InitRuntime();
  // The first start holds the hotkeys, so a second window could do nothing: the second start
  // shows the first one's window instead, which a user may have hidden with no other way back.
  switch (ChooseStart()) {
    case StartAction::Run:
      break;
    case StartAction::ReplaceRunning:
      if (platform::ReplaceRunningInstance()) break;
      // The running trainer did not end: it stays the one, shown as for any second start.
      [[fallthrough]];
    case StartAction::ShowRunning:
      platform::ShowRunningInstance();
      return 0;
  }
  // The trainer's state starts zeroed with the process; there is nothing more to set up.
  platform::SetExitRoutine(&OnExit);
  platform::LoadStartupWindow(trainerWindow);
  platform::RunMessageLoop();
  return 0;
}

int RunWithArguments(std::span<const std::string_view> arguments) {
  const CommandLine line = ParseCommandLine(arguments);
  const std::string_view caption = trainerWindow.units[TrainerWindow].text;
  switch (line.request) {
    case Request::Help:
      platform::ShowNotice(platform::Notice::Information, caption, UsageText());
      return 0;
    case Request::Version:
      platform::ShowNotice(platform::Notice::Information, caption, VersionText());
      return 0;
    case Request::BadUsage: {
      std::array<char, 512> text;
      const std::size_t size = DescribeBadUsage(line, text);
      platform::ShowNotice(platform::Notice::Error, caption, std::string_view(text.data(), size));
      return kBadUsageStatus;
    }
    case Request::Run:
      break;
  }
  Options options;
  if (!ResolveOptions(line, options)) return kBadUsageStatus;
  trainer::TheState().typist.SetPace(options.paceMs);
  TrainerMain();
  return platform::FinishRuntime();
}

}  // namespace app

int platform::ProgramMain(std::span<const std::string_view> arguments) {
  return app::RunWithArguments(arguments);
}
