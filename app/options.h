#pragma once
// The settings a user may give, on the command line (`--pace=30`) or in the settings file
// (`pace = 30`), as one table: each row is read the same way from both, and the help, the
// usage line and the settings file's "accepted:" list are made from the rows.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "trainer/bindings.h"
#include "trainer/game_focus.h"
#include "trainer/trainer.h"

namespace app {

// What a user gave: a setting not given is empty, and the one given last wins. A list (hotkeys,
// repeats) given whole replaces another's whole: what a shortcut binds is all it binds.
struct Options {
  std::optional<int> paceMs;  // 0: each code in one burst
  // The game's program file name as given (UTF-8), a view into the argument or the settings text
  // it came from.
  std::optional<std::string_view> game;
  std::optional<trainer::Bindings> hotkeys;  // not given: the eight digits of the code table
  std::optional<trainer::Repeats> repeats;
  std::optional<trainer::Language> language;
  std::optional<bool> hidden;  // built and its keys registered, but not shown
  std::optional<bool> tray;    // an icon in the notification area, where the system has one

  // Where the first repeat came from, for a message: its argument, or its line of the file.
  std::string_view repeatArgument;
  int repeatLine = 0;
};

// One setting.
struct Setting {
  std::string_view name;  // --NAME on the command line, NAME = in the file
  // The value's form as the user reads it ("MS", "\"KEY ACTION\""); empty for a switch, which
  // takes no value on the command line and yes or no in the file.
  std::string_view form;
  std::string_view accepted;  // the value's form in the settings file's "accepted:" list
  std::string_view sample;    // a value, for the help's example of the file
  bool adds;                  // given again, it adds to the list instead of replacing it
  bool perGame;               // may be given in a game's section of the settings file
  // The message for a missing value: on the command line, and in the file (empty: the value
  // is read as it is).
  std::string_view commandLineNeedsValue;
  std::string_view fileNeedsValue;
  std::string_view help;  // its lines of --help, each ending in a line break
  // Reads `value` into `options`: what is wrong with it for the user, empty when it will do.
  std::string_view (*read)(std::string_view value, Options& options);
  // Takes the setting from `over` into `base` when `over` has it.
  void (*overlay)(Options& base, const Options& over);
  // What it does, in one line, for the commented settings file the program makes.
  std::string_view explanation;
  // A switch that is on unless turned off: --no-NAME on the command line, NAME = no in the file.
  bool onUnlessTurnedOff = false;
};

// Every setting, in the order the help lists them.
std::span<const Setting> SettingTable();

// Settings: show where the settings file is, making a commented one there when there is none.
enum class Request : unsigned char { Run, Help, Version, Settings, BadUsage };

struct CommandLine {
  Request request = Request::Run;
  Options options;
  // For BadUsage: the argument at fault and what is wrong with it, as one line for the user.
  std::string_view offending;
  std::string_view problem;
  // The command after "--" that starts the game, which the trainer launches and follows; empty
  // for none.
  std::span<const std::string_view> command;
};

// The longest period of a repeat: a day.
inline constexpr int kMaxRepeatSeconds = 86400;

// The longest game name the trainer keeps.
using trainer::kMaxGameNameBytes;

// Reads the arguments (without the program's name), left to right: --help, --version or
// --settings wins as soon as it is seen; the first bad argument ends the reading; a later setting
// overrides an earlier one, and --hotkey and --repeat add up. Everything after "--" is the
// command, read by no one here.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// What is wrong with `name` as the game's program file name, for the user; empty when it will do.
// A name is a file name, not a path: not empty, no '/' or '\', no control characters, valid
// UTF-8, at most kMaxGameNameBytes bytes.
std::string_view GameNameProblem(std::string_view name);

// The options the program runs with: `base`, with each setting `over` has in its place.
Options Combine(const Options& base, const Options& over);

// The problem with running with `options` when they are otherwise fine: empty, or why not (a
// repeat without a named game, or a command launched to follow).
std::string_view CombinationProblem(const Options& options, bool launchesCommand);

// The help text, for --help.
std::string_view UsageText();

// The program's name and version, for --version.
std::string_view VersionText();

// The settings file's settings and their values, "accepted: pace = MS from 0 to 1000, ...".
std::string_view AcceptedText();

// One line naming the bad argument and the accepted form, written into `out` (cut short if it
// does not fit); returns its length.
std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out);

}  // namespace app
