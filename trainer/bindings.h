#pragma once
// Which key does what: the hotkeys a player binds, by name, and the eight digits when none is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/backend.h"
#include "trainer/code_table.h"
#include "trainer/fixed_list.h"
#include "trainer/typist.h"

namespace trainer {

// What a key does.
struct Action {
  enum class Kind : std::uint8_t {
    TypeCode,  // types `code`, one of the trainer's own
    TypeText,  // types `code`, a text of the player's own
    ShowHide,  // shows the window when it is hidden, however it was hidden, and hides it else
  };
  Kind kind = Kind::TypeCode;
  std::string_view code;

  static constexpr Action Type(std::string_view code) { return {Kind::TypeCode, code}; }
  static constexpr Action TypeOwn(std::string_view text) { return {Kind::TypeText, text}; }
  static constexpr Action ToggleWindow() { return {Kind::ShowHide, {}}; }
  // What a typing action types.
  constexpr Code ToType() const { return {code, kind == Kind::TypeText}; }
  friend constexpr bool operator==(const Action&, const Action&) = default;
};

// A key, with the modifiers it is pressed with, and what it does.
struct Binding {
  platform::HotkeyChord chord;
  Action action;
};

inline constexpr std::size_t kMaxBindings = platform::kMaxHotkeys;

using Bindings = FixedList<Binding, kMaxBindings>;

// The digits, each typing its code: what the trainer binds when the player binds nothing.
Bindings DefaultBindings();

// Adds to `keys` each binding of `more` whose key it has no binding for; false when they do not
// all fit.
bool AddNewKeys(Bindings& keys, const Bindings& more);

// A key as a player writes it: `0`-`9` (top row), `A`-`Z`, `F1`-`F24` or `Numpad0`-`Numpad9`,
// after any of `Ctrl+`, `Alt+`, `Shift+`, `Win+` in any order, letter case ignored. nullopt for
// anything else, a modifier given twice included.
std::optional<platform::HotkeyChord> ParseChord(std::string_view text);

// What a key does as a player writes it: a code by its letters, case ignored, or `show-hide`.
// A code's action holds the trainer's own spelling of it.
std::optional<Action> ParseAction(std::string_view text);

// A key's name as the player reads it, "Ctrl+Alt+Shift+Win+KEY" with only the modifiers it has,
// written into `out` with a NUL after it; returns its length (0 when it does not fit).
std::size_t ChordName(platform::HotkeyChord chord, std::span<char> out);

}  // namespace trainer
