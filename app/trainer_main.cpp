#include "app/trainer_main.h"

#include "app/trainer_window.h"
#include "platform/runtime.h"

namespace app {

void OnExit() {}

int TrainerMain() {
  platform::InitRuntime();
  // The trainer's state starts zeroed with the process; there is nothing more to set up.
  platform::SetExitRoutine(&OnExit);
  platform::LoadStartupWindow(trainerWindow);
  platform::RunMessageLoop();
  return 0;
}

}  // namespace app
