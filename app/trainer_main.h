#pragma once

#include <span>
#include <string_view>

namespace app {

// The exit status of a start with a bad command line.
inline constexpr int kBadUsageStatus = 2;
// The exit status of a start whose command, after "--", is not found, or is found but cannot
// be run: a shell's, as other programs that start a command use.
inline constexpr int kCommandNotFoundStatus = 127;
inline constexpr int kCommandNotRunStatus = 126;

// The whole program for a command line: the help, a usage error (status 2, nothing registered,
// no window), or the trainer at the pace asked for, ending with the runtime's exit status, or
// beside the command it launches, with the command's.
int RunWithArguments(std::span<const std::string_view> arguments);

}  // namespace app
