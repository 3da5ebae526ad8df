#include "app/options.h"

#include "trainer/type_code.h"

namespace app {

namespace {

constexpr std::string_view kPaceOption = "--pace";
constexpr std::string_view kSynopsis = "usage: vantrope-trainer [--pace=MS] [--help] [--version]";
constexpr std::string_view kVersion = "vantrope-trainer " VT_VERSION;

constexpr std::string_view kUsage =
    "Usage: vantrope-trainer [--pace=MS] [--help] [--version]\n"
    "\n"
    "While it runs, the top-row digit keys 1-6, 8 and 9 type cheat codes into the\n"
    "window that has the keyboard focus.\n"
    "\n"
    "  --pace=MS  hold each key down MS milliseconds and wait MS milliseconds\n"
    "             between keys, for games that read the keyboard once a frame\n"
    "             (try 20 to 40). MS is a whole number from 0 to 1000; the\n"
    "             default, 0, types each code at once.\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "One trainer runs per desktop: started again, it shows the running one's window\n"
    "(also when hidden) and exits at once; the running one keeps its own pace.\n"
    "\n"
    "Exit status: 0 when the window is closed, 2 for a bad option.\n";

// A whole number from 0 to kMaxPaceMs, digits only; -1 for anything else.
int ParsePace(std::string_view text) {
  if (text.empty() || text.size() > 4) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= trainer::kMaxPaceMs ? value : -1;
}

CommandLine Bad(std::string_view offending, std::string_view problem) {
  return CommandLine{Request::BadUsage, {}, offending, problem};
}

class LineWriter {
 public:
  explicit LineWriter(std::span<char> out) : out_(out) {}
  LineWriter& operator<<(std::string_view text) {
    for (const char c : text) {
      if (size_ < out_.size()) out_[size_++] = c;
    }
    return *this;
  }
  std::size_t size() const { return size_; }

 private:
  std::span<char> out_;
  std::size_t size_ = 0;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") return CommandLine{Request::Help, {}, {}, {}};
    if (argument == "--version") return CommandLine{Request::Version, {}, {}, {}};
    std::string_view value;
    if (argument == kPaceOption) {
      // The value may also come as the next argument, as with most long options.
      if (i + 1 >= arguments.size()) return Bad(argument, "needs a value, as in --pace=MS");
      value = arguments[++i];
    } else if (argument.starts_with(kPaceOption) && argument.size() > kPaceOption.size() &&
               argument[kPaceOption.size()] == '=') {
      value = argument;
      value.remove_prefix(kPaceOption.size() + 1);
      if (value.empty()) return Bad(argument, "needs a value, as in --pace=MS");
    } else if (argument.starts_with("-")) {
      return Bad(argument, "unknown option");
    } else {
      return Bad(argument, "unexpected argument: the trainer takes options only");
    }
    const int pace = ParsePace(value);
    // The `=` form is named whole; a value given apart is named by itself.
    const std::string_view named = argument == kPaceOption ? value : argument;
    if (pace < 0) return Bad(named, "MS must be a whole number from 0 to 1000");
    line.options.paceMs = pace;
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
