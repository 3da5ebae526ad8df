#include "app/options.h"

#include "app/line_writer.h"
#include "app/utf8.h"
#include "trainer/typist.h"

namespace app {

namespace {

constexpr std::string_view kPaceOption = "--pace";
constexpr std::string_view kGameOption = "--game";
constexpr std::string_view kSynopsis =
    "usage: vantrope-trainer [--pace=MS] [--game=NAME] [--help] [--version]";
constexpr std::string_view kVersion = "vantrope-trainer " VT_VERSION;

constexpr std::string_view kUsage =
    "Usage: vantrope-trainer [--pace=MS] [--game=NAME] [--help] [--version]\n"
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
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "A settings file holds the same settings, one a line (a line starting with ;\n"
    "or # is a comment); options on the command line override it:\n"
    "    pace = 30\n"
    "    game = their-game.exe\n"
    "On Windows it is vantrope-trainer.ini beside the program (a renamed copy\n"
    "reads the .ini of its own name); on Linux,\n"
    "$XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini (~/.config when\n"
    "XDG_CONFIG_HOME is unset).\n"
    "\n"
    "One trainer runs per desktop: started again, it shows the running one's window\n"
    "(also when hidden) and exits at once; the running one keeps its own settings.\n"
    "\n"
    "Exit status: 0 when the window is closed, 2 for a bad option or settings file.\n";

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
    const std::size_t length = Utf8SequenceLength(Slice(name, i));
    if (length == 0) return "the game's program file name is not valid UTF-8";
    if (IsControlCharacter(Slice(name, i, length))) {
      return "the game's program file name cannot hold control characters";
    }
    if (name[i] == '/' || name[i] == '\\') {
      // The game is told by its program's name, wherever it was installed.
      return "the game is named by its program file name alone, without a folder";
    }
    i += length;
  }
  return {};
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") return Only(Request::Help);
    if (argument == "--version") return Only(Request::Version);
    std::string_view option;
    std::string_view value;
    bool apart = false;
    for (const std::string_view name : {kPaceOption, kGameOption}) {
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
    const std::string_view needsValue = option == kPaceOption ? "needs a value, as in --pace=MS"
                                                              : "needs a value, as in --game=NAME";
    if (apart) {
      // The value may also come as the next argument, as with most long options.
      if (i + 1 >= arguments.size()) return Bad(argument, needsValue);
      value = arguments[++i];
    } else if (value.empty()) {
      return Bad(argument, needsValue);
    }
    // The `=` form is named whole; a value given apart is named by itself.
    const std::string_view named = apart ? value : argument;
    if (option == kPaceOption) {
      const int pace = ParsePace(value);
      if (pace < 0) return Bad(named, "MS must be a whole number from 0 to 1000");
      line.options.paceMs = pace;
      line.paceGiven = true;
    } else {
      if (value.empty()) return Bad(named, needsValue);
      const std::string_view problem = GameNameProblem(value);
      if (!problem.empty()) return Bad(named, problem);
      line.options.game = value;
      line.gameGiven = true;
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
