#pragma once
// The command line: what a user may ask for when starting the trainer.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "trainer/bindings.h"
#include "trainer/game_focus.h"
#include "trainer/state.h"

namespace app {

struct Options {
  int paceMs = 0;  // 0: each code in one burst
  // The game's program file name as given (UTF-8), a view into the argument or the settings text
  // it came from; empty: no game named, and the hotkeys act whichever window has the focus.
  std::string_view game;
  // The keys bound; none: the eight digits of the code table.
  trainer::Bindings hotkeys{};
  std::array<trainer::Repeat, trainer::kMaxRepeats> repeats{};
  std::size_t repeatCount = 0;
  trainer::Language language = trainer::Language::Chinese;
  bool hidden = false;  // built and its keys registered, but not shown
  int repeatLine = 0;   // the settings file's line of its first repeat, for a message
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
  bool languageGiven = false;
  bool hiddenGiven = false;
  // The first repeat's argument, to name when it turns out no game is named.
  std::string_view firstRepeat;
};

// The longest period of a repeat: a day.
inline constexpr int kMaxRepeatSeconds = 86400;

// The longest game name the trainer keeps.
using trainer::kMaxGameNameBytes;

// Reads the arguments (without the program's name), left to right: --help or --version wins as
// soon as it is seen; the first bad argument ends the reading; a later --pace, --game or
// --language overrides an earlier one; --hotkey and --repeat add up.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// A pace as the command line and the settings file give it: a whole number from 0 to 1000, digits
// only; -1 for anything else.
int ParsePace(std::string_view text);

// What is wrong with `name` as the game's program file name, for the user; empty when it will do.
// A name is a file name, not a path: not empty, no '/' or '\', no control characters, valid
// UTF-8, at most kMaxGameNameBytes bytes.
std::string_view GameNameProblem(std::string_view name);

// What is wrong with "KEY ACTION" as a hotkey to add to `bindings` (empty when it is added): an
// unknown key or action, a letter without Ctrl, Alt or Win, a key already bound, or too many.
std::string_view AddHotkey(std::string_view value, trainer::Bindings& bindings);

// What is wrong with "CODE SECONDS" as a repeat to add to `options` (empty when it is added).
std::string_view AddRepeat(std::string_view value, Options& options);

// The language named `value`, zh or en; nullopt for anything else.
std::optional<trainer::Language> ParseLanguage(std::string_view value);

// The problem with running with `options` when they are otherwise fine: empty, or why not (a
// repeat without a named game).
std::string_view CombinationProblem(const Options& options);

// The help text, for --help.
std::string_view UsageText();

// The program's name and version, for --version.
std::string_view VersionText();

// One line naming the bad argument and the accepted form, written into `out` (cut short if it
// does not fit); returns its length.
std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out);

}  // namespace app
