#pragma once
// The routine the program asks to run at its orderly end, kept for whichever backend ends it.

namespace platform {

// Calls the routine given to SetExitRoutine, the first time only.
void RunExitRoutineOnce();

}  // namespace platform
