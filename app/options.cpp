/*
 * Turns command-line arguments into a set of optional settings or a one-line complaint, and builds
 * the texts that tell the user what is accepted. The table of settings drives all of it: the
 * argument loop finds a row, hands the value to that row's reader, and the reader either fills its
 * field or returns the problem as text, where empty means success. The settings file reader uses
 * the same rows and readers, and layers from different sources are merged through each row's
 * overlay function. Names, values and the command are kept as views, so the argument strings must
 * outlive the result. The help, synopsis and accepted list are built on first use into static
 * buffers and reused afterwards.
 */
#include "app/options.h"

#include <cstdint>

#include "platform/utf8.h"
#include "trainer/code_text.h"
#include "trainer/typist.h"

namespace app {

using platform::DecodeUtf8;
using platform::IsControlCharacter;
using platform::LineWriter;
using platform::Slice;

namespace {

// Joined by the compiler from adjacent literals, so the build must define VT_VERSION as a quoted
// string.
constexpr std::string_view kVersion = "vantrope-trainer " VT_VERSION;

constexpr std::string_view kUsageStart =
    "Usage: vantrope-trainer [OPTION]... [-- COMMAND [ARGUMENT]...]\n"
    "\n"
    "While it runs, the top-row digit keys 1-6, 8 and 9 type cheat codes into the\n"
    "window that has the keyboard focus.\n"
    "\n";
constexpr std::string_view kUsageOptionsEnd =
    "  -- COMMAND   start the game with COMMAND, as in Steam's launch options\n"
    "               (vantrope-trainer -- %command%): hidden, acting only in the\n"
    "               game's windows, and ending with it, with its exit status\n"
    "  --settings   show the settings file's path, making a commented one if missing\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "A settings file holds the same settings, one a line (# or ; starts a comment);\n"
    "the command line's override it, its hotkeys and repeats all of the file's:\n";
constexpr std::string_view kUsageEnd =
    "Sections headed by a game's program file name, as [their-game.exe], may end\n"
    "it: each holds the hotkeys, repeats and pace used while that game is in front.\n"
    "\n"
    "On Windows it is vantrope-trainer.ini beside the program; on Linux,\n"
    "$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini (~/.config if unset).\n"
    "\n"
    "Started again, it shows the running trainer's window instead, and exits.\n"
    "\n"
    "Exit status: 0 when the window is closed, 1 if --settings cannot make the file,\n"
    "2 for a bad option or settings file; with a COMMAND, the COMMAND's status.\n";

// Only space and tab separate words; no other character ends one.
constexpr std::string_view kBlanks = " \t";

// The two words of "FIRST SECOND", blanks around and between them; false unless exactly two.
bool TwoWords(std::string_view value, std::string_view& first, std::string_view& second) {
  // For " F3  QUILTBOX", a is 1, aEnd is 3, b is 5 and bEnd is npos, since the second word runs to
  // the end of the value.
  const std::size_t a = value.find_first_not_of(kBlanks);
  if (a == std::string_view::npos) return false;
  const std::size_t aEnd = value.find_first_of(kBlanks, a);
  if (aEnd == std::string_view::npos) return false;
  const std::size_t b = value.find_first_not_of(kBlanks, aEnd);
  if (b == std::string_view::npos) return false;
  const std::size_t bEnd = value.find_first_of(kBlanks, b);
  // Blanks after the second word are fine, but anything else there is a third word, so "F3
  // QUILTBOX now" is refused.
  if (bEnd != std::string_view::npos &&
      value.find_first_not_of(kBlanks, bEnd) != std::string_view::npos) {
    return false;
  }
  // The outputs are set only here, once the whole value has passed; on false they keep what the
  // caller had in them. Both are views into `value`.
  first = Slice(value, a, aEnd - a);
  second = Slice(value, b, bEnd == std::string_view::npos ? std::string_view::npos : bEnd - b);
  return true;
}

bool IsLetter(platform::HotkeyKey key) { return key >= 'A' && key <= 'Z'; }

// ---- Each setting's reading ----

std::string_view ReadPace(std::string_view value, Options& options) {
  // The limit is passed in as the largest number accepted. Zero is a real value, unlike a pace not
  // given, so the optional is tested and not the number.
  const std::optional<int> pace = platform::ParseWholeNumber(value, trainer::kMaxPaceMs);
  if (!pace) return "pace must be a whole number from 0 to 1000";
  options.paceMs = *pace;
  return {};
}

// Stores a view, not a copy: the argument or the settings text must stay alive as long as the
// options do.
std::string_view ReadGame(std::string_view value, Options& options) {
  if (const std::string_view problem = GameNameProblem(value); !problem.empty()) return problem;
  options.game = value;
  return {};
}

// Why a text of the player's own is no code, for the user. Kept until the next one is asked for:
// long enough for the message it goes into.
constinit std::array<char, 256> codeProblem{};

// Builds the message in the shared buffer and returns a view of it, so a second call changes the
// text an earlier result points at. A fault without a piece shows its reason alone.
std::string_view CodeProblem(const trainer::CodeTextFault& fault) {
  LineWriter line(codeProblem);
  if (!fault.piece.empty()) line << "in the code, '" << fault.piece << "': ";
  line << fault.reason;
  return {codeProblem.data(), line.size()};
}

// A blank anywhere makes this false, also one at either end, and so does empty text.
bool IsOneWord(std::string_view text) {
  return !text.empty() && text.find_first_of(kBlanks) == std::string_view::npos;
}

// "KEY ACTION" or KEY "TEXT": an unknown key or action, a bad text, a letter without Ctrl, Alt or
// Win, a key already bound, or too many are refused.
std::string_view ReadHotkey(std::string_view value, Options& options) {
  // The general answer when the parts cannot be told apart; the later checks name the part that is
  // wrong.
  constexpr std::string_view kForm =
      "a hotkey is a key and an action, as in \"F3 QUILTBOX\" or F5 \"iddqd\"";
  std::string_view keyName, actionName;
  // Quotes are looked for first, because a text in quotes may hold blanks that TwoWords would take
  // for further words.
  const std::optional<trainer::QuotedText> quoted = trainer::SplitQuotedText(value);
  if (quoted) {
    // No result means the value has no quoted text and is read as two words; a result with a fault
    // means that quotes were found but their content cannot be used.
    if (quoted->fault) return CodeProblem(*quoted->fault);
    if (!quoted->after.empty()) return "nothing may follow the code's closing quote";
    keyName = quoted->before;
    if (!IsOneWord(keyName)) return kForm;
  } else if (!TwoWords(value, keyName, actionName)) {
    return kForm;
  }
  const std::optional<platform::HotkeyChord> chord = trainer::ParseChord(keyName);
  if (!chord) {
    return "unknown key: 0-9, A-Z, F1-F24 or Numpad0-Numpad9, after any of Ctrl+ Alt+ Shift+ "
           "Win+";
  }
  const std::optional<trainer::Action> action =
      quoted ? trainer::Action::TypeOwn(quoted->text) : trainer::ParseAction(actionName);
  if (!action) {
    return "unknown action: a code by its letters, as in QUILTBOX, a code of your own in "
           "quotes, or show-hide";
  }
  // Shift is left out on purpose: Shift+K is still a typed letter and is refused, while
  // Ctrl+Shift+K passes because Ctrl is in the mask.
  constexpr std::uint8_t kLetterModifiers =
      platform::kModifierCtrl | platform::kModifierAlt | platform::kModifierWin;
  if (IsLetter(chord->key) && (chord->modifiers & kLetterModifiers) == 0) {
    return "a letter needs Ctrl, Alt or Win: the codes type letters, and would press it";
  }
  // The list is created only after the key and action have passed, so a refused first hotkey
  // leaves it not given. That difference matters: a list not given means the default digits.
  if (!options.hotkeys) options.hotkeys.emplace();
  trainer::Bindings& bindings = *options.hotkeys;
  // Checked before adding, and against this one list only. A list from another source replaces
  // this one whole, so the same key in both is no clash.
  for (const trainer::Binding& bound : bindings.View()) {
    if (bound.chord == *chord) return "this key is bound twice";
  }
  if (!bindings.Add({*chord, *action})) return "too many hotkeys: at most 32";
  return {};
}

// "CODE SECONDS" or "TEXT" SECONDS.
std::string_view ReadRepeat(std::string_view value, Options& options) {
  constexpr std::string_view kForm =
      "a repeat is a code and seconds, as in \"QUILTBOX 60\" or \"{Enter}money{Enter}\" 60";
  std::string_view codeName, seconds;
  const std::optional<trainer::QuotedText> quoted = trainer::SplitQuotedText(value);
  std::optional<trainer::Action> action;
  if (quoted) {
    if (quoted->fault) return CodeProblem(*quoted->fault);
    // The code comes first here, so nothing may stand before the opening quote, and exactly one
    // word, the seconds, must follow the closing one.
    if (!quoted->before.empty() || !IsOneWord(quoted->after)) return kForm;
    seconds = quoted->after;
    action = trainer::Action::TypeOwn(quoted->text);
  } else if (!TwoWords(value, codeName, seconds)) {
    return kForm;
  } else {
    action = trainer::ParseAction(codeName);
    // ParseAction also knows show-hide, which types nothing and so cannot be repeated; the test on
    // the kind keeps it out. It also makes sure that ToType below has a code to give.
    if (!action || action->kind != trainer::Action::Kind::TypeCode) {
      return "unknown code: a code by its letters, as in QUILTBOX, or one of your own in quotes";
    }
  }
  // The parser checks only the upper limit, so 0 gets through it and is refused by the second
  // test.
  const std::optional<int> period = platform::ParseWholeNumber(seconds, kMaxRepeatSeconds);
  if (!period || *period < 1) return "SECONDS must be a whole number from 1 to 86400";
  if (!options.repeats) options.repeats.emplace();
  trainer::Repeats& repeats = *options.repeats;
  if (!repeats.Add({action->ToType(), *period})) return "too many repeats: at most two";
  return {};
}

// The match is exact, so "EN" or "english" is refused.
std::string_view ReadLanguage(std::string_view value, Options& options) {
  if (value == "zh") {
    options.language = trainer::Language::Chinese;
  } else if (value == "en") {
    options.language = trainer::Language::English;
  } else {
    return "the language is zh (Chinese) or en (English)";
  }
  return {};
}

// In the file the user writes the word; on the command line the switch has no value, and
// ParseCommandLine passes "yes" for it.
std::string_view ReadHidden(std::string_view value, Options& options) {
  if (value != "yes" && value != "no") return "hidden is yes or no";
  options.hidden = value == "yes";
  return {};
}

// The command line can only turn this off, so from there the value is "no"; the file may give
// either word.
std::string_view ReadTray(std::string_view value, Options& options) {
  if (value != "yes" && value != "no") return "tray is yes or no";
  options.tray = value == "yes";
  return {};
}

// The field is a template argument, so each setting gets a plain function of its own that fits the
// table's function pointer.
template <auto Field>
void Overlay(Options& base, const Options& over) {
  // Tests whether a value was given, not what it is: a pace of 0 or hidden = no in `over` still
  // replaces what `base` has.
  if (over.*Field) base.*Field = over.*Field;
}

// Repeats keep where they came from, for a message about them.
void OverlayRepeats(Options& base, const Options& over) {
  if (!over.repeats) return;
  base.repeats = over.repeats;
  base.repeatArgument = over.repeatArgument;
  base.repeatLine = over.repeatLine;
}

// The values follow the order of Setting's fields, and the order of the rows is the order in every
// text made from them. The last field is left out where its default, false, holds; only tray sets
// it. An empty file message lets an empty value reach the reader, whose own message then answers
// it.
constexpr Setting kSettings[] = {
    {"pace", "MS", "MS from 0 to 1000", "30", false, true, "needs a value, as in --pace=MS",
     "pace needs a value, as in pace = 30",
     "  --pace=MS    hold each key down MS milliseconds, and as long between keys,\n"
     "               for games that read the keyboard once a frame (try 20 to 40);\n"
     "               0 to 1000, and 0, the default, types each code at once.\n",
     &ReadPace, &Overlay<&Options::paceMs>,
     "Hold each key MS milliseconds and wait as long between keys (0: at once)."},
    {"game", "NAME", "PROGRAM.exe", "their-game.exe", false, false,
     "needs a value, as in --game=NAME", "game needs a value, as in game = their-game.exe",
     "  --game=NAME  act only while a window of the game has the keyboard focus;\n"
     "               NAME is its program file name, as in their-game.exe. In every\n"
     "               other window the digit keys stay plain digits.\n",
     &ReadGame, &Overlay<&Options::game>,
     "Act only while this game, by its program file name, has the keyboard focus."},
    {"hotkey",
     "\"KEY ACTION\"",
     "KEY ACTION",
     "F3 QUILTBOX",
     true,
     true,
     "needs a value, as in --hotkey=\"F3 QUILTBOX\"",
     {},
     "  --hotkey=\"KEY ACTION\"\n"
     "               bind KEY to ACTION instead of the digits (repeat it for more\n"
     "               keys). KEY: 0-9, A-Z, F1-F24 or Numpad0-Numpad9, after any of\n"
     "               Ctrl+ Alt+ Shift+ Win+ (a letter needs Ctrl, Alt or Win).\n"
     "               ACTION: a code by its letters (QUILTBOX; SILVERCOMPASSPOINTSOUT\n"
     "               is the ninth), show-hide, or a code of your own in quotes, as\n"
     "               F5 \"iddqd\", where {Enter}, {F1}, {Wait MS}... press keys, pause\n",
     &ReadHotkey,
     &Overlay<&Options::hotkeys>,
     "A key and its code, show-hide or code of your own in quotes; one a line."},
    {"repeat",
     "\"CODE SECONDS\"",
     "CODE SECONDS",
     "QUILTBOX 60",
     true,
     true,
     "needs a value, as in --repeat=\"QUILTBOX 60\"",
     {},
     "  --repeat=\"CODE SECONDS\"\n"
     "               type CODE (its letters, or your own in quotes) every SECONDS\n"
     "               (1 to 86400) while the game is in front; at most two.\n",
     &ReadRepeat,
     &OverlayRepeats,
     "Type a code every SECONDS while the game (game =) is in front; two at most."},
    {"language",
     "zh|en",
     "zh|en",
     "en",
     false,
     false,
     "needs a value, as in --language=en",
     {},
     "  --language=zh|en\n"
     "               the window's texts in Chinese (the default) or English\n",
     &ReadLanguage,
     &Overlay<&Options::language>,
     "The window's texts in Chinese (zh, the default) or English (en)."},
    {"hidden",
     {},
     "yes|no",
     "yes",
     false,
     false,
     {},
     {},
     "  --hidden     start hidden; start it again or press a show-hide key to show it\n",
     &ReadHidden,
     &Overlay<&Options::hidden>,
     "Start with the window hidden (yes or no)."},
    {"tray",
     {},
     "yes|no",
     "no",
     false,
     false,
     {},
     {},
     "  --no-tray    on Windows, no icon in the notification area (a click on it\n"
     "               shows or hides the window; its menu opens the settings file)\n",
     &ReadTray,
     &Overlay<&Options::tray>,
     "An icon in the notification area, on Windows (yes, the default, or no).",
     true},
};

// Made from the rows the first time they are asked for: the texts stay in step with the table.
constinit std::array<char, 4096> usage{};
// A size of 0 marks a text as not built yet. Nothing locks these buffers, so two threads must not
// ask for the same text first at the same time.
constinit std::size_t usageSize = 0;
constinit std::array<char, 320> synopsis{};
constinit std::size_t synopsisSize = 0;
constinit std::array<char, 256> accepted{};
constinit std::size_t acceptedSize = 0;

std::string_view Synopsis() {
  if (synopsisSize == 0) {
    LineWriter line(synopsis);
    line << "usage: vantrope-trainer";
    for (const Setting& setting : kSettings) {
      // The rows give parts such as [--pace=MS], [--hotkey="KEY ACTION"]... and [--no-tray]; the
      // dots mark a setting that may be given again to add to its list.
      line << (setting.onUnlessTurnedOff ? " [--no-" : " [--") << setting.name;
      if (!setting.form.empty()) line << "=" << setting.form;
      line << (setting.adds ? "]..." : "]");
    }
    line << " [--settings] [--help] [--version] [-- COMMAND [ARGUMENT]...]";
    synopsisSize = line.size();
  }
  return {synopsis.data(), synopsisSize};
}

// Appends `text` (several lines) to the usage: the line writer keeps to one line.
void AppendUsage(std::string_view text) {
  for (const char c : text) {
    // Text beyond the buffer is dropped without notice, and the last byte is never written. Longer
    // help needs a larger array.
    if (usageSize + 1 < usage.size()) usage[usageSize++] = c;
  }
}

// Starts from a new result, so settings read before the bad argument are not handed on.
CommandLine Bad(std::string_view offending, std::string_view problem) {
  CommandLine line;
  line.request = Request::BadUsage;
  line.offending = offending;
  line.problem = problem;
  return line;
}

// As with a bad argument, options read earlier are dropped: the request stands alone.
CommandLine Only(Request request) {
  CommandLine line;
  line.request = request;
  return line;
}

// The setting `argument` names, "--NAME" (`apart`: its value is the next argument, or none for
// a switch) or "--NAME=VALUE"; null for none.
const Setting* SettingOf(std::string_view argument, std::string_view& value, bool& apart) {
  if (!argument.starts_with("--")) return nullptr;
  const std::string_view rest = Slice(argument, 2);
  for (const Setting& setting : kSettings) {
    // A switch that is on unless turned off is named only to turn it off.
    const std::string_view word =
        setting.onUnlessTurnedOff && rest.starts_with("no-") ? Slice(rest, 3) : rest;
    // The sizes differ only when "no-" was cut off. For --no-tray the word is "tray", 4 against 7,
    // so tray matches; plain --tray does not. For --no-hidden nothing is cut, the names differ,
    // and no row matches.
    if (word == setting.name && (word.size() < rest.size()) == setting.onUnlessTurnedOff) {
      apart = true;
      return &setting;
    }
    // A switch takes no value.
    if (!setting.form.empty() && rest.size() > setting.name.size() &&
        rest.starts_with(setting.name) && rest[setting.name.size()] == '=') {
      // For "--pace=30" the rest is "pace=30" with '=' at index 4, so the value starts at 5.
      // "--pace=" gives an empty value, which the caller reports as missing.
      value = Slice(rest, setting.name.size() + 1);
      apart = false;
      return &setting;
    }
  }
  return nullptr;
}

}  // namespace

std::span<const Setting> SettingTable() { return kSettings; }

std::string_view GameNameProblem(std::string_view name) {
  if (name.empty()) return "the game's program file name is empty";
  // The limit counts bytes, so a name in a script with several bytes to a character reaches it
  // with fewer characters.
  if (name.size() > kMaxGameNameBytes) return "the game's program file name is over 255 bytes";
  for (std::size_t i = 0; i < name.size();) {
    const platform::Utf8Char character = DecodeUtf8(Slice(name, i));
    if (character.length == 0) return "the game's program file name is not valid UTF-8";
    if (IsControlCharacter(character.point)) {
      return "the game's program file name cannot hold control characters";
    }
    // Looking at a character's first byte is enough: in UTF-8 the bytes of a longer character are
    // never ASCII, so neither slash can hide inside one.
    if (name[i] == '/' || name[i] == '\\') {
      // The game is told by its program's name, wherever it was installed.
      return "the game is named by its program file name alone, without a folder";
    }
    i += character.length;
  }
  return {};
}

// Later layers win setting by setting. Calls can be nested for more than two layers, as the games'
// sections do with file, section and command line.
Options Combine(const Options& base, const Options& over) {
  Options options = base;
  for (const Setting& setting : kSettings) setting.overlay(options, over);
  return options;
}

// Checked on the combined options, since the repeat may come from one source and the game's name
// from another.
std::string_view CombinationProblem(const Options& options, bool launchesCommand) {
  // The command launched is the game, unless another is named.
  if (options.repeats && !options.game && !launchesCommand) {
    return "a repeat needs a named game (--game or game =, or a command after --): typed into "
           "whatever has the focus, its letters would do harm";
  }
  return {};
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // These answer as soon as they are reached, so a bad argument after them is never looked at,
    // while one before them has already ended the reading.
    if (argument == "--help" || argument == "-h") return Only(Request::Help);
    if (argument == "--version") return Only(Request::Version);
    if (argument == "--") {
      if (i + 1 == arguments.size()) {
        return Bad(argument, "nothing after it: -- comes before the command that starts the game");
      }
      // A view into the caller's array, which must therefore outlive the result. The loop ends
      // here, so the command's own options are not taken for the trainer's.
      line.command = arguments.subspan(i + 1);
      break;
    }
    if (argument == "--settings") return Only(Request::Settings);
    std::string_view value;
    bool apart = false;
    const Setting* setting = SettingOf(argument, value, apart);
    if (!setting) {
      return Bad(argument, argument.starts_with("-")
                               ? "unknown option"
                               : "unexpected argument: the trainer takes options only");
    }
    std::string_view named = argument;
    // A switch has no value to read, so its row gets the word the file would hold.
    if (setting->form.empty()) {
      value = setting->onUnlessTurnedOff ? "no" : "yes";
    } else if (apart) {
      // The value may also come as the next argument, as with most long options.
      if (i + 1 >= arguments.size()) return Bad(argument, setting->commandLineNeedsValue);
      // Moves the loop past the value, so it is not read as an option in the next round, even when
      // it starts with a dash.
      value = arguments[++i];
      // A value given apart is named by itself.
      named = value;
    }
    if (value.empty()) return Bad(named, setting->commandLineNeedsValue);
    // The reader writes straight into the result, which is why a second --pace overrides the first
    // while a second --hotkey adds to the list.
    const std::string_view problem = setting->read(value, line.options);
    if (!problem.empty()) return Bad(named, problem);
    // The first repeat's argument, to name should no game turn out to be named.
    if (line.options.repeats && line.options.repeatArgument.empty()) {
      // Set once: the argument is still empty only right after the first repeat was read.
      line.options.repeatArgument = named;
    }
  }
  return line;
}

std::string_view UsageText() {
  // The order of the calls is the order on the screen: introduction, each setting's help, the
  // remaining options, then one sample line for each setting, such as "    pace = 30", and the
  // closing notes.
  if (usageSize == 0) {
    AppendUsage(kUsageStart);
    for (const Setting& setting : kSettings) AppendUsage(setting.help);
    AppendUsage(kUsageOptionsEnd);
    for (const Setting& setting : kSettings) {
      AppendUsage("    ");
      AppendUsage(setting.name);
      AppendUsage(" = ");
      AppendUsage(setting.sample);
      AppendUsage("\n");
    }
    AppendUsage(kUsageEnd);
  }
  return {usage.data(), usageSize};
}

std::string_view VersionText() { return kVersion; }

std::string_view AcceptedText() {
  if (acceptedSize == 0) {
    LineWriter line(accepted);
    line << "accepted:";
    // The first setting follows the colon after a blank, the later ones after a comma.
    const char* separator = " ";
    for (const Setting& setting : kSettings) {
      line << separator << setting.name << " = " << setting.accepted;
      separator = ", ";
    }
    acceptedSize = line.size();
  }
  return {accepted.data(), acceptedSize};
}

// Names the argument first and puts the synopsis last, so if `out` is too small it is the synopsis
// that is cut.
std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out) {
  LineWriter writer(out);
  writer << "vantrope-trainer: '" << line.offending << "': " << line.problem << " (" << Synopsis()
         << ")";
  return writer.size();
}

}  // namespace app
