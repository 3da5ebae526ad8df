#pragma once
// The settings file: the same settings as the command line, kept between starts.
//
// One setting a line, as `pace = 30`, `game = their-game.exe`, `hotkey = F3 QUILTBOX`,
// `repeat = QUILTBOX 60`, `language = en` or `hidden = yes`: blanks around the name, the `=` and
// the value are optional, and the name is lower case. Hotkeys and repeats add up. Blank lines and
// lines whose first non-blank character is ';' or '#' are comments. The text is UTF-8, with or
// without a byte order mark, and its lines end in LF or CR LF. A later line overrides an earlier
// one. The file may end with sections, each headed by a game's program file name in brackets
// (`[their-game.exe]`), holding that game's own hotkeys, repeats and pace.

#include <cstddef>
#include <span>
#include <string_view>

#include "app/options.h"

namespace app {

struct SettingsError {
  int line = 0;                // 1-based; 0: the text is fine
  std::string_view problem;    // what is wrong with the line, for the user
  std::string_view offending;  // the bit of the line at fault, a view into the text; may be empty
};

// A game's section of the settings file, from its `[PROGRAM.exe]` line to the next section's:
// what that game's keys, repeats and pace are, where they differ from the settings before the
// first section.
struct GameSection {
  std::string_view game;  // a view into the text
  int line = 0;           // the line that names it
  Options options;        // only what the section itself gives
};
using GameSections = trainer::FixedList<GameSection, trainer::kMaxGameSets>;

// Reads a settings file's text on top of `options` (the settings before the first section) and
// into `sections`, through the same table of settings as the command line; stops at the first
// bad line and reports it. The games and codes it reads are views into `text`.
SettingsError ReadSettings(std::string_view text, Options& options, GameSections& sections);

// The set of keys of each game's section, each on top of `common` (the file's settings before
// the sections, the command line's over them) with the command line's `given` over it again: a
// command-line hotkey list replaces every section's. Reports a problem with the sections as a
// whole (more keys in all than the system's hotkeys can hold) at the last section's line.
SettingsError GameSetsOf(const GameSections& sections, const Options& common, const Options& given,
                         trainer::GameSets& sets);

// One line for the user naming the file, the line, what is wrong and what is accepted, written
// into `out` (cut short if it does not fit); returns its length. The error's offending text is a
// view into the file's text, which must still be there.
std::size_t DescribeSettingsError(std::string_view path, const SettingsError& error,
                                  std::span<char> out);

// One line for a settings file that exists but cannot be read, with the system's reason.
std::size_t DescribeUnreadableSettings(std::string_view path, std::string_view reason,
                                       std::span<char> out);

}  // namespace app
