#pragma once

#include <span>
#include <string_view>

namespace app {

// The exit status of a start with a bad command line.
inline constexpr int kBadUsageStatus = 2;

// The program's start-up: builds the window, runs the loop, returns 0 once the window is gone.
// When another instance already runs in the session it asks that one to show its window and
// returns 0 at once, building nothing.
int TrainerMain();

// What runs at the orderly end: a key still held down by paced typing is released.
void OnExit();

// The whole program for a command line: the help, a usage error (status 2, nothing registered,
// no window), or the trainer at the pace asked for, ending with the runtime's exit status.
int RunWithArguments(std::span<const std::string_view> arguments);

}  // namespace app
