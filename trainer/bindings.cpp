/*
 * Translates between the player's spelling of a key or action and the values the trainer works
 * with. ParseChord peels modifiers off the front and hands the rest to ParseKey; ChordName goes
 * the other way over the same kModifiers table, so the name of a parsed chord parses back to it.
 * Typing actions made here view kCodes, never the caller's text, so that text may go away
 * afterwards.
 */
#include "trainer/bindings.h"

#include "platform/utf8.h"
#include "trainer/names.h"

namespace trainer {

namespace {

struct ModifierName {
  std::string_view name;  // as written before the '+', lower case
  std::string_view shown;
  std::uint8_t bit;
};
// In the order a name shows them.
constexpr std::array<ModifierName, 4> kModifiers{{
    {"ctrl", "Ctrl", platform::kModifierCtrl},
    {"alt", "Alt", platform::kModifierAlt},
    {"shift", "Shift", platform::kModifierShift},
    {"win", "Win", platform::kModifierWin},
}};

// Numpad0-9 are 0x60-0x69 and F1-F24 are 0x70-0x87, clear of the digits and capital letters, which
// are their own ASCII codes.
constexpr platform::HotkeyKey kFirstNumpad = 0x60;
constexpr platform::HotkeyKey kFirstFunction = 0x70;
constexpr std::string_view kShowHide = "show-hide";

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

std::optional<platform::HotkeyKey> ParseKey(std::string_view text) {
  if (text.size() == 1) {
    const char c = text[0];
    if (c >= '0' && c <= '9') return static_cast<platform::HotkeyKey>(c);
    // Letters are stored as capitals: a lower-case 'a' is 0x61, which is Numpad1 here, and 'p' is
    // 0x70, which is F1.
    if (Lower(c) >= 'a' && Lower(c) <= 'z')
      return static_cast<platform::HotkeyKey>(Lower(c) - 0x20);
    return std::nullopt;
  }
  constexpr std::string_view kNumpad = "numpad";
  if (text.size() == kNumpad.size() + 1 &&
      SameIgnoringCase(std::string_view(text.data(), kNumpad.size()), kNumpad)) {
    const std::optional<int> digit =
        platform::ParseWholeNumber(platform::Slice(text, kNumpad.size()), 9);
    if (digit) return kFirstNumpad + static_cast<platform::HotkeyKey>(*digit);
    return std::nullopt;
  }
  // The '0' test refuses F01. F12 gives 0x70 + 11 = 0x7B.
  if (Lower(text[0]) == 'f' && text[1] != '0') {
    const std::optional<int> number = platform::ParseWholeNumber(platform::Slice(text, 1), 24);
    if (number && *number >= 1)
      return kFirstFunction + static_cast<platform::HotkeyKey>(*number - 1);
  }
  return std::nullopt;
}

}  // namespace

Bindings DefaultBindings() {
  Bindings bindings;
  for (const DigitCode& digit : kDigitCodes) {
    bindings.Add({{digit.key, 0}, Action::Type(digit.code)});
  }
  return bindings;
}

// Bindings added before a failure stay in keys. The view is taken afresh for each binding, so the
// first of two equal chords in more wins, and a known chord is no failure even when the list is
// full.
bool AddNewKeys(Bindings& keys, const Bindings& more) {
  for (const Binding& binding : more.View()) {
    bool known = false;
    for (const Binding& key : keys.View()) known = known || key.chord == binding.chord;
    if (!known && !keys.Add(binding)) return false;
  }
  return true;
}

std::optional<platform::HotkeyChord> ParseChord(std::string_view text) {
  platform::HotkeyChord chord;
  for (;;) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view name(text.data(), plus);
    std::uint8_t bit = 0;
    for (const ModifierName& modifier : kModifiers) {
      if (SameIgnoringCase(name, modifier.name)) bit = modifier.bit;
    }
    // A zero bit is an unknown name, or an empty one as in "+A"; a bit already set is a repeat.
    if (bit == 0 || (chord.modifiers & bit) != 0) return std::nullopt;
    chord.modifiers |= bit;
    text.remove_prefix(plus + 1);
  }
  const std::optional<platform::HotkeyKey> key = ParseKey(text);
  if (!key) return std::nullopt;
  chord.key = *key;
  return chord;
}

std::optional<Action> ParseAction(std::string_view text) {
  if (SameIgnoringCase(text, kShowHide)) return Action::ToggleWindow();
  for (const std::string_view code : kCodes) {
    if (SameIgnoringCase(text, code)) return Action::Type(code);
  }
  return std::nullopt;
}

std::size_t ChordName(platform::HotkeyChord chord, std::span<char> out) {
  platform::LineWriter name(out);
  // Table order decides, so Shift+Ctrl+A is shown as Ctrl+Shift+A.
  for (const ModifierName& modifier : kModifiers) {
    if ((chord.modifiers & modifier.bit) != 0) name << modifier.shown << "+";
  }
  if (chord.key >= kFirstFunction && chord.key < kFirstFunction + 24) {
    name << "F" << static_cast<int>(chord.key - kFirstFunction + 1);
  } else if (chord.key >= kFirstNumpad && chord.key < kFirstNumpad + 10) {
    name << "Numpad" << static_cast<int>(chord.key - kFirstNumpad);
  } else {
    const char key = static_cast<char>(chord.key);
    name << std::string_view(&key, 1);
  }
  return name.full() ? 0 : name.size();
}

}  // namespace trainer
