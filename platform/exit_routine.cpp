/*
 * Keeps one routine and empties the slot before calling it, so a nested run finds none.
 */
#include "platform/exit_routine.h"

namespace platform {

namespace {
using Routine = void (*)();
constinit Routine exitRoutine = nullptr;
}  // namespace

void SetExitRoutine(void (*routine)()) { exitRoutine = routine; }

void RunExitRoutineOnce() {
  if (auto routine = exitRoutine) {
    exitRoutine = nullptr;
    routine();
  }
}

}  // namespace platform
