// The process entry: the program's start-up, then the runtime's orderly end.

#include "app/trainer_main.h"
#include "platform/runtime.h"
#include "platform/win32/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  app::TrainerMain();
  return platform::FinishRuntime();
}
