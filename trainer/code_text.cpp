#include "trainer/code_text.h"

#include <array>

#include "platform/utf8.h"
#include "trainer/names.h"

namespace trainer {

namespace {

using platform::NamedKey;
using platform::Slice;

constexpr std::string_view kUntypable =
    "a character that cannot be typed: a code types printable ASCII only";
constexpr std::string_view kUnknownName =
    "unknown name in braces: Enter, Tab, Space, Esc, Backspace, Up, Down, Left, Right, F1-F24, "
    "Wait MS, or {{} and {}} for a brace";
constexpr std::string_view kUnclosedBrace = "a { never closed: {{} types one";
constexpr std::string_view kBadWait = "a wait is {Wait MS}, MS a whole number from 1 to 10000";
constexpr std::string_view kEmpty = "an empty code types nothing";
constexpr std::string_view kTooLong = "a code is at most 256 characters: this is past them";
constexpr std::string_view kOnlyWaits = "a code of waits alone types no key";
constexpr std::string_view kUnclosedQuote = "a \" never closed";

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kWait = "Wait";

struct KeyName {
  std::string_view name;  // as the window shows it
  NamedKey key;
};
constexpr std::array<KeyName, 9> kKeyNames{{
    {"Enter", NamedKey::Enter},
    {"Tab", NamedKey::Tab},
    {"Space", NamedKey::Space},
    {"Esc", NamedKey::Escape},
    {"Backspace", NamedKey::Backspace},
    {"Up", NamedKey::Up},
    {"Down", NamedKey::Down},
    {"Left", NamedKey::Left},
    {"Right", NamedKey::Right},
}};

constexpr bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

constexpr bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Slice(text, 0, prefix.size()) == prefix;
}

// Digits alone, with no zero in front: `{F01}` and `{Wait 0300}` are read as typing mistakes
// rather than guessed at.
std::optional<int> PlainNumber(std::string_view digits, int max) {
  if (!digits.empty() && digits[0] == '0') return std::nullopt;
  return platform::ParseWholeNumber(digits, max);
}

// The character at `pos`, whole when it is well-formed UTF-8, so that the player sees the
// character they wrote rather than a byte of it.
std::string_view CharacterAt(std::string_view text, std::size_t pos) {
  const std::size_t length = platform::DecodeUtf8(Slice(text, pos)).length;
  return Slice(text, pos, length == 0 ? 1 : length);
}

std::optional<NamedKey> FindKey(std::string_view name) {
  for (const KeyName& known : kKeyNames) {
    if (SameIgnoringCase(name, known.name)) return known.key;
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    const std::optional<int> number = PlainNumber(Slice(name, 1), 24);
    if (number && *number >= 1) {
      return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + *number - 1);
    }
  }
  return std::nullopt;
}

// The step at the front of a non-empty text, or why there is none there.
struct Reading {
  CodeStep step;
  std::optional<CodeTextFault> fault;
};

Reading Fault(std::string_view reason, std::string_view piece) {
  return {{}, CodeTextFault{reason, piece}};
}

Reading Character(char c, std::size_t length) {
  CodeStep step;
  step.character = c;
  step.length = length;
  return {step, std::nullopt};
}

Reading ReadFront(std::string_view text) {
  if (!IsPrintable(text[0])) return Fault(kUntypable, CharacterAt(text, 0));
  if (text[0] != '{') return Character(text[0], 1);
  // The brace characters themselves, before a name is looked for: `{}}` holds an empty one.
  if (StartsWith(text, "{{}")) return Character('{', 3);
  if (StartsWith(text, "{}}")) return Character('}', 3);
  // A '{' before the '}' means this one was left open, as in `{Enter{Tab}`: blaming the name
  // that would run on to the later '}' would point at the wrong brace.
  std::size_t end = 1;
  while (end < text.size() && text[end] != '}' && text[end] != '{') {
    if (!IsPrintable(text[end])) return Fault(kUntypable, CharacterAt(text, end));
    ++end;
  }
  if (end == text.size() || text[end] == '{') return Fault(kUnclosedBrace, Slice(text, 0, end));
  const std::string_view braces = Slice(text, 0, end + 1);
  const std::string_view name = Slice(text, 1, end - 1);

  CodeStep step;
  step.length = braces.size();
  const std::string_view word = Slice(name, 0, name.find(' '));
  if (SameIgnoringCase(word, kWait)) {
    const std::size_t digits = name.find_first_not_of(' ', word.size());
    const std::optional<int> ms = digits == std::string_view::npos
                                      ? std::nullopt
                                      : PlainNumber(Slice(name, digits), kMaxCodeWaitMs);
    if (!ms || *ms < 1) return Fault(kBadWait, braces);
    step.kind = CodeStep::Kind::Wait;
    step.waitMs = *ms;
    return {step, std::nullopt};
  }
  const std::optional<NamedKey> key = FindKey(name);
  if (!key) return Fault(kUnknownName, braces);
  step.kind = CodeStep::Kind::Key;
  step.key = *key;
  return {step, std::nullopt};
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return Slice(text, first, text.find_last_not_of(kBlanks) - first + 1);
}

// How the window shows `step`, read from `written`, the part of the text it took.
void Show(platform::LineWriter& writer, const CodeStep& step, std::string_view written) {
  switch (step.kind) {
    case CodeStep::Kind::Character:
      writer << written;
      return;
    case CodeStep::Kind::Wait:
      writer << "{" << kWait << " " << step.waitMs << "}";
      return;
    case CodeStep::Kind::Key:
      break;
  }
  writer << "{";
  if (step.key >= NamedKey::F1) {
    writer << "F" << static_cast<int>(step.key) - static_cast<int>(NamedKey::F1) + 1;
  } else {
    for (const KeyName& known : kKeyNames) {
      if (known.key == step.key) writer << known.name;
    }
  }
  writer << "}";
}

std::size_t ShownLength(const CodeStep& step, std::string_view written) {
  // Past the longest name shown, "{Wait 10000}".
  std::array<char, 32> buffer;
  platform::LineWriter writer(buffer);
  Show(writer, step, written);
  return writer.size();
}

}  // namespace

std::optional<CodeTextFault> CheckCodeText(std::string_view text) {
  if (text.empty()) return CodeTextFault{kEmpty, text};
  bool typesKey = false;
  for (std::string_view rest = text; !rest.empty();) {
    const Reading reading = ReadFront(rest);
    if (reading.fault) return reading.fault;
    typesKey = typesKey || reading.step.kind != CodeStep::Kind::Wait;
    rest.remove_prefix(reading.step.length);
  }
  // Counted after the characters were found printable ASCII, so that bytes are characters.
  if (text.size() > kMaxCodeTextLength) {
    return CodeTextFault{kTooLong, Slice(text, kMaxCodeTextLength)};
  }
  if (!typesKey) return CodeTextFault{kOnlyWaits, text};
  return std::nullopt;
}

CodeStep ReadCodeStep(std::string_view text) {
  const Reading reading = ReadFront(text);
  if (!reading.fault) return reading.step;
  // Not a text CheckCodeText accepted. A pause of nothing up to the end of the faulty part still
  // moves a reader on, and types nothing it was not asked to.
  const std::string_view piece = reading.fault->piece;
  CodeStep skip;
  skip.kind = CodeStep::Kind::Wait;
  skip.length = static_cast<std::size_t>(piece.data() + piece.size() - text.data());
  return skip;
}

std::optional<QuotedText> SplitQuotedText(std::string_view value) {
  const std::size_t open = value.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  QuotedText quoted;
  const std::size_t close = value.rfind('"');
  if (close == open) {
    quoted.fault = CodeTextFault{kUnclosedQuote, Slice(value, open)};
    return quoted;
  }
  quoted.before = Trimmed(Slice(value, 0, open));
  quoted.text = Slice(value, open + 1, close - open - 1);
  quoted.after = Trimmed(Slice(value, close + 1));
  quoted.fault = CheckCodeText(quoted.text);
  return quoted;
}

std::size_t ShowCodeText(std::string_view text, std::span<char> out) {
  constexpr std::string_view kCut = "...";
  // Room for the text, the NUL after it left out.
  const std::size_t room = out.empty() ? 0 : out.size() - 1;
  std::size_t whole = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const CodeStep step = ReadCodeStep(rest);
    whole += ShownLength(step, Slice(rest, 0, step.length));
    rest.remove_prefix(step.length);
  }
  platform::LineWriter writer(out);
  const std::size_t limit = whole <= room ? room : (room > kCut.size() ? room - kCut.size() : 0);
  for (std::string_view rest = text; !rest.empty();) {
    const CodeStep step = ReadCodeStep(rest);
    const std::string_view written = Slice(rest, 0, step.length);
    if (writer.size() + ShownLength(step, written) > limit) break;
    Show(writer, step, written);
    rest.remove_prefix(step.length);
  }
  if (whole > room) writer << kCut;
  return writer.size();
}

}  // namespace trainer
