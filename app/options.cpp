#include "app/options.h"

#include <cstdint>

#include "platform/utf8.h"
#include "trainer/typist.h"

namespace app {

using platform::DecodeUtf8;
using platform::IsControlCharacter;
using platform::LineWriter;
using platform::Slice;

namespace {

constexpr std::string_view kPaceOption = "--pace";
constexpr std::string_view kGameOption = "--game";
constexpr std::string_view kHotkeyOption = "--hotkey";
constexpr std::string_view kRepeatOption = "--repeat";
constexpr std::string_view kLanguageOption = "--language";
constexpr std::string_view kHiddenOption = "--hidden";
constexpr std::string_view kSynopsis =
    "usage: vantrope-trainer [--pace=MS] [--game=NAME] [--hotkey=\"KEY ACTION\"]... "
    "[--repeat=\"CODE SECONDS\"]... [--language=zh|en] [--hidden] [--help] [--version]";
constexpr std::string_view kVersion = "vantrope-trainer " VT_VERSION;

constexpr std::string_view kUsage =
    "Usage: vantrope-trainer [OPTION]...\n"
    "\n"
    "While it runs, the top-row digit keys 1-6, 8 and 9 type cheat codes into the\n"
    "window that has the keyboard focus.\n"
    "\n"
    "  --pace=MS    hold each key down MS milliseconds and wait MS milliseconds\n"
    "               between keys, for games that read the keyboard once a frame\n"
    "               (try 20 to 40). MS is a whole number from 0 to 1000; the\n"
    "               default, 0, types each code at once.\n"
    "  --game=NAME  act only while a window of the game has the keyboard focus;\n"
    "               NAME is its program file name, as in their-game.exe. In every\n"
    "               other window the digit keys stay plain digits.\n"
    "  --hotkey=\"KEY ACTION\"\n"
    "               bind KEY to ACTION instead of the digits (repeat it for more\n"
    "               keys). KEY: 0-9, A-Z, F1-F24 or Numpad0-Numpad9, after any of\n"
    "               Ctrl+ Alt+ Shift+ Win+ (a letter needs Ctrl, Alt or Win).\n"
    "               ACTION: a code by its letters (QUILTBOX; SILVERCOMPASSPOINTSOUT\n"
    "               is the ninth) or show-hide, which shows or hides the window.\n"
    "  --repeat=\"CODE SECONDS\"\n"
    "               type CODE every SECONDS (1 to 86400) while the game named\n"
    "               with --game is in front; at most two.\n"
    "  --language=zh|en\n"
    "               the window's texts in Chinese (the default) or English\n"
    "  --hidden     start with the window hidden; start the trainer again, or\n"
    "               press a show-hide key, to show it\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "A settings file holds the same settings, one a line (a line starting with ;\n"
    "or # is a comment); options on the command line override it, and a hotkey or\n"
    "repeat on the command line replaces all of the file's:\n"
    "    pace = 30\n"
    "    game = their-game.exe\n"
    "    hotkey = F3 QUILTBOX\n"
    "    repeat = QUILTBOX 60\n"
    "    language = en\n"
    "    hidden = yes\n"
    "On Windows it is vantrope-trainer.ini beside the program (a renamed copy\n"
    "reads the .ini of its own name); on Linux,\n"
    "$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini (~/.config when\n"
    "XDG_CONFIG_HOME is unset).\n"
    "\n"
    "One trainer runs per desktop: started again, it shows the running one's window\n"
    "(also when hidden) and exits at once; the running one keeps its own settings.\n"
    "\n"
    "Exit status: 0 when the window is closed, 2 for a bad option or settings file.\n";

constexpr std::string_view kBlanks = " \t";

// The two words of "FIRST SECOND", blanks around and between them; false unless exactly two.
bool TwoWords(std::string_view value, std::string_view& first, std::string_view& second) {
  const std::size_t a = value.find_first_not_of(kBlanks);
  if (a == std::string_view::npos) return false;
  const std::size_t aEnd = value.find_first_of(kBlanks, a);
  if (aEnd == std::string_view::npos) return false;
  const std::size_t b = value.find_first_not_of(kBlanks, aEnd);
  if (b == std::string_view::npos) return false;
  const std::size_t bEnd = value.find_first_of(kBlanks, b);
  if (bEnd != std::string_view::npos &&
      value.find_first_not_of(kBlanks, bEnd) != std::string_view::npos) {
    return false;
  }
  first = Slice(value, a, aEnd - a);
  second = Slice(value, b, bEnd == std::string_view::npos ? std::string_view::npos : bEnd - b);
  return true;
}

bool IsLetter(platform::HotkeyKey key) { return key >= 'A' && key <= 'Z'; }

CommandLine Bad(std::string_view offending, std::string_view problem) {
  CommandLine line;
  line.request = Request::BadUsage;
  line.offending = offending;
  line.problem = problem;
  return line;
}

CommandLine Only(Request request) {
  CommandLine line;
  line.request = request;
  return line;
}

// Whether `argument` is option `name` in the `=` form; if so, `value` is what follows the `=`.
bool ValueAfterEquals(std::string_view argument, std::string_view name, std::string_view& value) {
  if (argument.size() <= name.size() || !argument.starts_with(name) ||
      argument[name.size()] != '=') {
    return false;
  }
  value = Slice(argument, name.size() + 1);
  return true;
}

}  // namespace

int ParsePace(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= trainer::kMaxPaceMs ? value : -1;
}

std::string_view GameNameProblem(std::string_view name) {
  if (name.empty()) return "the game's program file name is empty";
  if (name.size() > kMaxGameNameBytes) return "the game's program file name is over 255 bytes";
  for (std::size_t i = 0; i < name.size();) {
    const platform::Utf8Char character = DecodeUtf8(Slice(name, i));
    if (character.length == 0) return "the game's program file name is not valid UTF-8";
    if (IsControlCharacter(character.point)) {
      return "the game's program file name cannot hold control characters";
    }
    if (name[i] == '/' || name[i] == '\\') {
      // The game is told by its program's name, wherever it was installed.
      return "the game is named by its program file name alone, without a folder";
    }
    i += character.length;
  }
  return {};
}

std::string_view AddHotkey(std::string_view value, trainer::Bindings& bindings) {
  std::string_view keyName, actionName;
  if (!TwoWords(value, keyName, actionName)) {
    return "a hotkey is a key and an action, as in \"F3 QUILTBOX\"";
  }
  const std::optional<trainer::Chord> chord = trainer::ParseChord(keyName);
  if (!chord) {
    return "unknown key: 0-9, A-Z, F1-F24 or Numpad0-Numpad9, after any of Ctrl+ Alt+ Shift+ "
           "Win+";
  }
  const std::optional<int> slot = trainer::ParseAction(actionName);
  if (!slot) return "unknown action: a code by its letters, as in QUILTBOX, or show-hide";
  constexpr std::uint8_t kLetterModifiers =
      platform::kHotkeyCtrl | platform::kHotkeyAlt | platform::kHotkeyWin;
  if (IsLetter(chord->key) && (chord->modifiers & kLetterModifiers) == 0) {
    return "a letter needs Ctrl, Alt or Win: the codes type letters, and would press it";
  }
  for (const trainer::Binding& bound : bindings.View()) {
    if (bound.chord == *chord) return "this key is bound twice";
  }
  if (!bindings.Add({*chord, *slot})) return "too many hotkeys: at most 32";
  return {};
}

std::string_view AddRepeat(std::string_view value, Options& options) {
  std::string_view code, seconds;
  if (!TwoWords(value, code, seconds))
    return "a repeat is a code and seconds, as in \"QUILTBOX 60\"";
  const std::optional<int> slot = trainer::ParseAction(code);
  if (!slot || *slot == trainer::kToggleSlot)
    return "unknown code: a code by its letters, as in QUILTBOX";
  constexpr std::string_view kSecondsProblem = "SECONDS must be a whole number from 1 to 86400";
  int period = 0;
  for (const char c : seconds) {
    if (c < '0' || c > '9' || period > kMaxRepeatSeconds) return kSecondsProblem;
    period = period * 10 + (c - '0');
  }
  if (period < 1 || period > kMaxRepeatSeconds) return kSecondsProblem;
  if (options.repeatCount == options.repeats.size()) return "too many repeats: at most two";
  options.repeats[options.repeatCount++] = trainer::Repeat{*slot, period};
  return {};
}

std::optional<trainer::Language> ParseLanguage(std::string_view value) {
  if (value == "zh") return trainer::Language::Chinese;
  if (value == "en") return trainer::Language::English;
  return std::nullopt;
}

std::string_view CombinationProblem(const Options& options) {
  if (options.repeatCount > 0 && options.game.empty()) {
    return "a repeat needs a named game (--game or game =): typed into whatever has the focus, "
           "its letters would do harm";
  }
  return {};
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") return Only(Request::Help);
    if (argument == "--version") return Only(Request::Version);
    if (argument == kHiddenOption) {
      line.options.hidden = true;
      line.hiddenGiven = true;
      continue;
    }
    std::string_view option;
    std::string_view value;
    bool apart = false;
    for (const std::string_view name :
         {kPaceOption, kGameOption, kHotkeyOption, kRepeatOption, kLanguageOption}) {
      if (argument == name) {
        option = name;
        apart = true;
      } else if (ValueAfterEquals(argument, name, value)) {
        option = name;
      }
    }
    if (option.empty()) {
      return Bad(argument, argument.starts_with("-")
                               ? "unknown option"
                               : "unexpected argument: the trainer takes options only");
    }
    const std::string_view needsValue =
        option == kPaceOption     ? "needs a value, as in --pace=MS"
        : option == kGameOption   ? "needs a value, as in --game=NAME"
        : option == kHotkeyOption ? "needs a value, as in --hotkey=\"F3 QUILTBOX\""
        : option == kRepeatOption ? "needs a value, as in --repeat=\"QUILTBOX 60\""
                                  : "needs a value, as in --language=en";
    if (apart) {
      // The value may also come as the next argument, as with most long options.
      if (i + 1 >= arguments.size()) return Bad(argument, needsValue);
      value = arguments[++i];
    } else if (value.empty()) {
      return Bad(argument, needsValue);
    }
    // The `=` form is named whole; a value given apart is named by itself.
    const std::string_view named = apart ? value : argument;
    if (value.empty()) return Bad(named, needsValue);
    if (option == kPaceOption) {
      const int pace = ParsePace(value);
      if (pace < 0) return Bad(named, "MS must be a whole number from 0 to 1000");
      line.options.paceMs = pace;
      line.paceGiven = true;
    } else if (option == kGameOption) {
      const std::string_view problem = GameNameProblem(value);
      if (!problem.empty()) return Bad(named, problem);
      line.options.game = value;
      line.gameGiven = true;
    } else if (option == kHotkeyOption) {
      const std::string_view problem = AddHotkey(value, line.options.hotkeys);
      if (!problem.empty()) return Bad(named, problem);
    } else if (option == kRepeatOption) {
      const std::string_view problem = AddRepeat(value, line.options);
      if (!problem.empty()) return Bad(named, problem);
      if (line.firstRepeat.empty()) line.firstRepeat = named;
    } else {
      const std::optional<trainer::Language> language = ParseLanguage(value);
      if (!language) return Bad(named, "the language is zh (Chinese) or en (English)");
      line.options.language = *language;
      line.languageGiven = true;
    }
  }
  return line;
}

std::string_view UsageText() { return kUsage; }
std::string_view VersionText() { return kVersion; }

std::size_t DescribeBadUsage(const CommandLine& line, std::span<char> out) {
  LineWriter writer(out);
  writer << "vantrope-trainer: '" << line.offending << "': " << line.problem << " (" << kSynopsis
         << ")";
  return writer.size();
}

}  // namespace app
