#pragma once

namespace app {

// The program's start-up: builds the window, runs the loop, returns 0 once the window is gone.
int TrainerMain();

// What runs at the orderly end: nothing; the hotkeys lapse with the window.
void OnExit();

}  // namespace app
