#pragma once
// The GUI runtime: builds a form's window, raises its events and runs the one message loop. The
// backend's part is declared in platform/backend.h.

#include "platform/backend.h"

namespace platform {

// The routine to run once at the orderly end, or at the end of the session, whichever comes
// first (kept by portable code, run by the backend).
void SetExitRoutine(void (*routine)());

}  // namespace platform
