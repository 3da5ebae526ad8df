#pragma once
// The command line: what a user may ask for when starting the trainer.

#include <cstddef>
#include <span>
#include <string_view>

#include "trainer/game_focus.h"

namespace app {

struct Options {
  int paceMs = 0;  // 0: each code in one burst
  // The game's program file name as given (UTF-8), a view into the argument or the settings text
  // it came from; empty: no game named, and the hotkeys act whichever window has the focus.
  std::string_view game;
};

enum class Request : unsigned char { Run, Help, Version, BadUsage };

struct CommandLine {
  Request request = Request::Run;
  Options options;
  // For BadUsage: the argument at fault and what is wrong with it, as one line for the user.
  std::string_view offending;
  std::string_view problem;
  // What the command line set itself; the rest may come from the settings file.
  bool paceGiven = false;
  bool gameGiven = false;
};

// The longest game name the trainer keeps.
using trainer::kMaxGameNameBytes;

// Reads the arguments (without the program's name), left to right: --help or --version wins as
// soon as it is seen; the first bad argument ends the reading; a later --pace or --game overrides
// an earlier one.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// A pace as the command line and the settings file give it: a whole number from 0 to 1000, digits
// only; -1 for anything else.
int ParsePace(std::string_view text);

// What is wrong with `name` as the game's program file name, for the user; empty when it will do.
// A name is a file name, not a path: not empty, no '/' or '\', no control characters, valid
// UTF-8, at most kMaxGameNameBytes bytes.
std::string_view GameNameProblem(std::string_view name);

// The help text, for --help.
std::string_view UsageText();

// The program's name and version, for --version.
std::string_view VersionText();

// One line naming the bad argument and the accepted form, written into `out` (cut short if it
// does not fit); returns its length.
std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out);

}  // namespace app
