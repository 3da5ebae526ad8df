// The process entry: the program's start-up, then the runtime's orderly end.

#include "app/trainer_main.h"
#include "platform/runtime.h"

int main() {
  app::TrainerMain();
  return platform::FinishRuntime();
}
