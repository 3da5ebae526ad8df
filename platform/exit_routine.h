#pragma once
// The routine the program asks to run at its orderly end: kept by portable code, run by
// whichever backend ends the process, once.

namespace platform {

// The routine to run once at the orderly end, or at the end of the session, whichever comes
// first. Called by the program.
void SetExitRoutine(void (*routine)());

// Calls the routine given to SetExitRoutine, the first time only. Called by the backend.
void RunExitRoutineOnce();

}  // namespace platform
