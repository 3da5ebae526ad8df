#pragma once
// The command line: what a user may ask for when starting the trainer.

#include <cstddef>
#include <span>
#include <string_view>

namespace app {

struct Options {
  int paceMs = 0;  // 0: each code in one burst
};

enum class Request : unsigned char { Run, Help, Version, BadUsage };

struct CommandLine {
  Request request = Request::Run;
  Options options;
  // For BadUsage: the argument at fault and what is wrong with it, as one line for the user.
  std::string_view offending;
  std::string_view problem;
};

// Reads the arguments (without the program's name), left to right: --help or --version wins as
// soon as it is seen; the first bad argument ends the reading; a later --pace overrides an earlier
// one.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The help text, for --help.
std::string_view UsageText();

// The program's name and version, for --version.
std::string_view VersionText();

// One line naming the bad argument and the accepted form, written into `out` (cut short if it
// does not fit); returns its length.
std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out);

}  // namespace app
