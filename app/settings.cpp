/*
 * Reads the settings file's text line by line into common options and sections for single games,
 * then merges these with the command line into one set for each game. ReadSettings splits the
 * lines and ReadLine sorts them: a bracketed line opens a section, and from then on settings go to
 * the newest section instead of the common options. Values are checked by the same table of
 * readers as the command line's. The first error ends the reading, and an error whose line is 0
 * means success. Names stay views into the text, which must outlive the options and sections.
 */
#include "app/settings.h"

#include <climits>

#include "platform/utf8.h"
#include "trainer/names.h"

namespace app {

using platform::LineWriter;
using platform::Slice;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For " a b " first is 1 and the last non-blank is 3, giving 3 characters: blanks inside stay.
  return Slice(text, first, text.find_last_not_of(kBlanks) - first + 1);
}

// Why a line is not text at all; empty when it is. Comments too: a byte that is not UTF-8 means
// the file was saved in another encoding, and a value further down may be read wrong.
std::string_view TextProblem(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    // Needs a test of its own, because a NUL byte is valid UTF-8 and would pass the check below.
    if (line[i] == '\0') return "a NUL byte: the file must be UTF-8 text";
    const std::size_t length = platform::DecodeUtf8(Slice(line, i)).length;
    if (length == 0) return "not UTF-8 text: save the file as UTF-8";
    i += length;
  }
  return {};
}

// A section's first line, "[PROGRAM.exe]": from here on, the lines are that game's own.
SettingsError StartSection(int number, std::string_view line, const Options& options,
                           GameSections& sections) {
  if (!line.ends_with(']')) {
    return {number,
            "a section's line is its game's program file name in brackets, as in "
            "[their-game.exe]",
            line};
  }
  // The line starts with '[' and ends with ']', so it has at least 2 characters and the length
  // cannot wrap. "[a.exe]" has 7, leaving the 5 between the brackets.
  const std::string_view game = Trimmed(Slice(line, 1, line.size() - 2));
  if (const std::string_view problem = GameNameProblem(game); !problem.empty()) {
    return {number, problem, line};
  }
  // Catches a game = line before the first section; one after it is refused in ReadLine, as game
  // may not stand in a section.
  if (options.game) {
    return {number,
            "a file with games' sections names each game in its brackets, not with "
            "game =",
            line};
  }
  for (const GameSection& section : sections.View()) {
    // Program file names are told apart as Windows does, whatever their case.
    if (trainer::SameIgnoringCase(section.game, game)) {
      return {number, "this game has a section already: its keys go in one section", line};
    }
  }
  GameSection section;
  section.game = game;
  section.line = number;
  if (!sections.Add(section)) return {number, "more than 8 games' sections", line};
  return {};
}

SettingsError ReadLine(int number, std::string_view line, Options& options,
                       GameSections& sections) {
  // Runs before comments are skipped, and leaves the line out of the message because it cannot be
  // shown as text.
  if (const std::string_view problem = TextProblem(line); !problem.empty()) {
    return {number, problem, {}};
  }
  line = Trimmed(line);
  if (line.empty() || line[0] == ';' || line[0] == '#') return {};
  if (line[0] == '[') return StartSection(number, line, options, sections);
  // The section added last takes the lines that follow; null means that no section has begun.
  GameSection* section = sections.count == 0 ? nullptr : &sections.items[sections.count - 1];
  // Only the first '=' divides the line, so a value may hold more of them, as a quoted code can.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return {number, "not a setting: no '=' between its name and its value", line};
  }
  const std::string_view name = Trimmed(Slice(line, 0, equals));
  const std::string_view value = Trimmed(Slice(line, equals + 1));
  if (name.empty()) return {number, "no setting's name before the '='", line};
  for (const Setting& setting : SettingTable()) {
    if (name != setting.name) continue;
    if (section && !setting.perGame) {
      return {number,
              name == "game" ? "a game's section names its game in its brackets"
                             : "not in a game's section: it is for every game, before the "
                               "first section",
              name};
    }
    if (value.empty() && !setting.fileNeedsValue.empty()) {
      return {number, setting.fileNeedsValue, {}};
    }
    Options& into = section ? section->options : options;
    if (const std::string_view problem = setting.read(value, into); !problem.empty()) {
      return {number, problem, value};
    }
    // Keeps the line of the first repeat in this set of options; 0 stands for none yet, as lines
    // count from 1.
    if (into.repeats && into.repeatLine == 0) into.repeatLine = number;
    return {};
  }
  return {number, "unknown setting", name};
}

}  // namespace

SettingsError ReadSettings(std::string_view text, Options& options, GameSections& sections) {
  // Notepad's "Unicode" is UTF-16: say so rather than report its NUL bytes.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return {1, "saved as UTF-16: save the file as UTF-8", {}};
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a further line break `end` is npos, and the slice takes the rest as the last line.
    std::string_view line = Slice(text, 0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (number < INT_MAX) ++number;
    // Files saved on Windows end lines in CR LF; a CR left on would become part of the value.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const SettingsError error = ReadLine(number, line, options, sections);
    if (error.line != 0) return error;
  }
  return {};
}

SettingsError GameSetsOf(const GameSections& sections, const Options& common, const Options& given,
                         trainer::GameSets& sets) {
  sets = {};
  // Every key of every set is registered at once, each once.
  trainer::Bindings keys;
  for (const GameSection& section : sections.View()) {
    // The section overrides the common options, and the command line overrides both: with pace 30,
    // 20 and 10 in these, the game runs with 10.
    const Options options = Combine(Combine(common, section.options), given);
    trainer::GameSet set;
    set.game = section.game;
    set.paceMs = options.paceMs.value_or(0);
    // A game without hotkeys from any source gets the default digits, not an empty list.
    set.bindings = options.hotkeys.value_or(trainer::DefaultBindings());
    set.repeats = options.repeats.value_or(trainer::Repeats{});
    if (!trainer::AddNewKeys(keys, set.bindings)) {
      // The limit is on all sections together, so the error points to the last section's line and
      // names no single key.
      return {sections.View().back().line,
              "the games' sections bind more than 32 different keys in all",
              {}};
    }
    sets.Add(set);
  }
  return {};
}

std::size_t DescribeSettingsError(std::string_view path, const SettingsError& error,
                                  std::span<char> out) {
  LineWriter writer(out);
  writer << "vantrope-trainer: " << path << ", line " << error.line << ": ";
  // Some errors carry no text to quote, such as a line that is not UTF-8; the quotes are then left
  // out.
  if (!error.offending.empty()) writer << "'" << error.offending << "': ";
  writer << error.problem << " (" << AcceptedText() << ")";
  return writer.size();
}

// For a file that could not be read at all, so there is no line to name and no list of accepted
// settings.
std::size_t DescribeUnreadableSettings(std::string_view path, std::string_view reason,
                                       std::span<char> out) {
  LineWriter writer(out);
  writer << "vantrope-trainer: " << path << ": cannot read the settings file (" << reason << ")";
  return writer.size();
}

}  // namespace app
