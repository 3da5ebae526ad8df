#include "app/trainer_main.h"

#include <array>

#include "app/instance.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/entry.h"
#include "platform/exit_routine.h"
#include "platform/utf8.h"
#include "trainer/game_focus.h"

namespace app {

namespace {

// More than any settings file a person writes by hand.
constexpr std::size_t kMaxSettingsBytes = 16 * 1024;

// The settings file as read, for the whole run: the codes of the player's own and the games'
// names it holds are typed and followed from where they stand in it.
constinit std::array<char, kMaxSettingsBytes> settingsText{};
// Its games' sections, as read: kept out of the start-up's stack, which is small on Windows.
constinit GameSections fileSections{};
constinit trainer::GameSets gameSets{};

void ShowError(std::span<const char> text, std::size_t size) {
  const std::string_view caption = trainerWindow.units[TrainerWindow].text;
  platform::ShowNotice(platform::Notice::Error, caption, std::string_view(text.data(), size));
}

// The file name at the end of `path`, either system's separators.
std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : platform::Slice(path, slash + 1);
}

// Sets the trainer and its window up from the options it runs with, the defaults where a
// setting was given nowhere.
// With games' sections, the key list shows the first game's keys until one of the games comes to
// the front, and no repeat runs before then.
void ConfigureTrainer(const Options& options, const trainer::GameSets& sets,
                      std::span<const std::string_view> command) {
  trainer::Settings settings;
  settings.paceMs = options.paceMs.value_or(0);
  settings.game = options.game.value_or(std::string_view{});
  settings.bindings = options.hotkeys.value_or(trainer::Bindings{});
  settings.repeats = options.repeats.value_or(trainer::Repeats{});
  settings.language = options.language.value_or(trainer::Language::Chinese);
  settings.games = sets;
  if (!command.empty()) settings.launched = FileNameOf(command[0]);
  ProgramTrainer().Configure(settings);

  WindowChoices window;
  window.language = settings.language;
  window.bindings = options.hotkeys ? &*options.hotkeys : nullptr;
  // Beside a game it launches, the trainer keeps out of the way: the game keeps the focus.
  window.hidden = options.hidden.value_or(false) || !command.empty();
  window.trayIcon = options.tray.value_or(true);
  window.repeats = settings.repeats;
  if (sets.count != 0) {
    window.bindings = &sets.items[0].bindings;
    window.repeats = {};
  }
  PrepareTrainerWindow(window);
}

// Tells the user, for a start that cannot go on, what is wrong with the command line.
void ShowBadUsage(const CommandLine& line, std::string_view offending, std::string_view problem) {
  std::array<char, 1024> message;
  CommandLine bad = line;
  bad.offending = offending;
  bad.problem = problem;
  ShowError(message, DescribeBadUsage(bad, message));
}

// Configures the trainer with the settings file's options, overridden by the command line's.
// False, after telling the user what is wrong, when the file cannot be read, has a bad line, or
// asks for what cannot be done together with the command line.
bool ConfigureFromSettings(const CommandLine& line) {
  std::array<char, 1024> path;
  const platform::SettingsFile file = platform::ReadSettingsFile(settingsText, path);
  std::array<char, 1024> message;
  Options fromFile;
  fileSections = {};
  switch (file.status) {
    case platform::SettingsStatus::Missing:
      break;
    case platform::SettingsStatus::Unreadable:
      ShowError(message, DescribeUnreadableSettings(file.path, file.reason, message));
      return false;
    case platform::SettingsStatus::Read:
      if (const SettingsError error = ReadSettings(file.text, fromFile, fileSections);
          error.line != 0) {
        ShowError(message, DescribeSettingsError(file.path, error, message));
        return false;
      }
      break;
  }
  const Options options = Combine(fromFile, line.options);
  gameSets = {};
  if (fileSections.count != 0) {
    if (line.options.game) {
      ShowBadUsage(line, *line.options.game,
                   "--game cannot be combined with the games' sections of the settings file");
      return false;
    }
    if (const SettingsError error = GameSetsOf(fileSections, fromFile, line.options, gameSets);
        error.line != 0) {
      ShowError(message, DescribeSettingsError(file.path, error, message));
      return false;
    }
  } else if (const std::string_view problem = CombinationProblem(options, !line.command.empty());
             !problem.empty()) {
    // Named where the repeat came from: the command line's replace the file's.
    if (line.options.repeats) {
      ShowBadUsage(line, line.options.repeatArgument, problem);
    } else {
      ShowError(message,
                DescribeSettingsError(file.path, {options.repeatLine, problem, {}}, message));
    }
    return false;
  }
  ConfigureTrainer(options, gameSets, line.command);
  return true;
}

// What this start does about a trainer that may already run in the session.
StartAction ChooseStart() {
  const platform::InstanceClaim claim = platform::ClaimInstance();
  if (claim == platform::InstanceClaim::Claimed) return StartAction::Run;
  const bool elevated = platform::ThisProgramElevated();
  // Only an elevated start may replace the running trainer, so only it contends for the claim;
  // and it asks about the running trainer only once it holds the claim (DecideStart says why).
  const bool holdsReplacement =
      elevated && claim == platform::InstanceClaim::HeldElsewhere && platform::ClaimReplacement();
  const std::optional<bool> runningElevated =
      holdsReplacement ? platform::RunningInstanceElevated() : std::nullopt;
  return DecideStart(claim, elevated, holdsReplacement, runningElevated);
}

// What runs at the orderly end: a key still held down by paced typing is released.
void OnExit() {
  // A paced code may be holding a key down: let it go, or the game would see it held forever.
  ProgramTrainer().Stop();
}

// Whether this start runs the trainer: true once it holds the session's instance token, having
// taken over from a running trainer where it may. Otherwise it asks the running trainer to show
// its window, when `showRunning`, and leaves the keys to it.
bool HoldSession(bool showRunning) {
  // The first start holds the hotkeys, so a second window could do nothing: the second start
  // shows the first one's window instead, which a user may have hidden with no other way back.
  switch (ChooseStart()) {
    case StartAction::Run:
      return true;
    case StartAction::ReplaceRunning:
      if (platform::ReplaceRunningInstance()) return true;
      // The running trainer did not end: it stays the one, shown as for any second start.
      [[fallthrough]];
    case StartAction::ShowRunning:
      if (showRunning) platform::ShowRunningInstance();
      return false;
  }
  return false;
}

// Builds the window and runs the loop until the window is gone.
void RunTrainer() {
  // The trainer's state starts zeroed with the process; there is nothing more to set up.
  platform::SetExitRoutine(&OnExit);
  platform::LoadStartupWindow(trainerWindow);
  platform::RunMessageLoop();
}

// Launches the game's command and runs the trainer beside it until the command ends. Returns the
// command's exit status; or, when the player ends the trainer first, 0, the game going on; or
// 127 (not found) or 126 (found, but not to be run) when it cannot start, as a shell would.
int RunBesideCommand(std::span<const std::string_view> command) {
  // The game first, before anything of the trainer's: a command that cannot start leaves
  // nothing behind.
  std::array<char, 256> reason;
  std::size_t reasonSize = 0;
  const platform::CommandStart start = platform::StartCommand(command, reason, reasonSize);
  if (start != platform::CommandStart::Started) {
    std::array<char, 1024> message;
    platform::LineWriter line(message);
    line << "vantrope-trainer: cannot start '" << command[0]
         << "': " << std::string_view(reason.data(), reasonSize);
    ShowError(message, line.size());
    return start == platform::CommandStart::NotFound ? kCommandNotFoundStatus
                                                     : kCommandNotRunStatus;
  }
  platform::InitRuntime();
  // Another trainer may hold the session: the game runs all the same, with that one's keys,
  // and keeps the focus.
  if (HoldSession(false)) {
    RunTrainer();
  } else {
    platform::WaitForCommand();
  }
  const int status = platform::FinishRuntime();
  return platform::CommandExitStatus().value_or(status);
}

}  // namespace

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
    case Request::Settings:
      return ShowSettingsFile(caption);
    case Request::BadUsage: {
      std::array<char, 512> text;
      const std::size_t size = DescribeBadUsage(line, text);
      platform::ShowNotice(platform::Notice::Error, caption, std::string_view(text.data(), size));
      return kBadUsageStatus;
    }
    case Request::Run:
      break;
  }
  if (!ConfigureFromSettings(line)) return kBadUsageStatus;
  if (!line.command.empty()) return RunBesideCommand(line.command);
  platform::InitRuntime();
  if (HoldSession(true)) RunTrainer();
  return platform::FinishRuntime();
}

}  // namespace app

int platform::ProgramMain(std::span<const std::string_view> arguments) {
  return app::RunWithArguments(arguments);
}
