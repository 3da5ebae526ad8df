#pragma once
// The settings file: the same settings as the command line, kept between starts.
//
// One setting a line, as `pace = 30`, `game = their-game.exe`, `hotkey = F3 QUILTBOX`,
// `repeat = QUILTBOX 60`, `language = en` or `hidden = yes`: blanks around the name, the `=` and
// the value are optional, and the name is lower case. Hotkeys and repeats add up. Blank lines and
// lines whose first non-blank character is ';' or '#' are comments. The text is UTF-8, with or
// without a byte order mark, and its lines end in LF or CR LF. A later line overrides an earlier
// one.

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

// Reads a settings file's text on top of `options`, through the same table of settings as the
// command line; stops at the first bad line and reports it. The game it sets is a view into
// `text`.
SettingsError ReadSettings(std::string_view text, Options& options);

// One line for the user naming the file, the line, what is wrong and what is accepted, written
// into `out` (cut short if it does not fit); returns its length. The error's offending text is a
// view into the file's text, which must still be there.
std::size_t DescribeSettingsError(std::string_view path, const SettingsError& error,
                                  std::span<char> out);

// One line for a settings file that exists but cannot be read, with the system's reason.
std::size_t DescribeUnreadableSettings(std::string_view path, std::string_view reason,
                                       std::span<char> out);

}  // namespace app
