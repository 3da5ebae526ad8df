#include "app/trainer_main.h"

#include <array>

#include "app/options.h"
#include "app/trainer_window.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "trainer/state.h"

namespace app {

void OnExit() {
  // A paced code may be holding a key down: let it go, or the game would see it held forever.
  trainer::TheState().typist.Stop();
}

int TrainerMain() {
  platform::InitRuntime();
  // The first start holds the hotkeys, so a second window could do nothing: the second start
  // shows the first one's window instead, which a user may have hidden with no other way back.
  if (!platform::ClaimInstance()) {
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
  trainer::TheState().typist.SetPace(line.options.paceMs);
  TrainerMain();
  return platform::FinishRuntime();
}

}  // namespace app

int platform::ProgramMain(std::span<const std::string_view> arguments) {
  return app::RunWithArguments(arguments);
}
