#pragma once
// Where each backend's process entry hands over to the program.

#include <span>
#include <string_view>

namespace platform {

// The program's own start, provided above the platform. The entry passes the command line's
// arguments without the program's name, as UTF-8, and exits with the status this returns.
int ProgramMain(std::span<const std::string_view> arguments);

}  // namespace platform
