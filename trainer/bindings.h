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

namespace trainer {

// A key with the modifiers it is pressed with, as the hotkeys register it.
using Chord = platform::HotkeyChord;

// A key and what it does: the slot whose action it runs (1-8 the code table's rows, 9 the ninth
// code, 10 showing or hiding the window).
struct Binding {
  Chord chord;
  int slot = 0;
};

inline constexpr std::size_t kMaxBindings = 32;

struct Bindings {
  std::array<Binding, kMaxBindings> items{};
  std::size_t count = 0;

  std::span<const Binding> View() const { return {items.data(), count}; }
  // False when the list is full.
  constexpr bool Add(Binding binding) {
    if (count == items.size()) return false;
    items[count++] = binding;
    return true;
  }
};

// The code table's digits, each typing its row's code: what the trainer binds when the player
// binds nothing.
constexpr Bindings DefaultBindings() {
  Bindings bindings;
  for (const CodeRow& row : kCodeTable) bindings.Add({{row.hotkeyKey, 0}, row.slot});
  return bindings;
}

// The code a slot types; empty for the show/hide slot and any other.
std::string_view CodeOfSlot(int slot);

// A key as a player writes it: `0`-`9` (top row), `A`-`Z`, `F1`-`F24` or `Numpad0`-`Numpad9`,
// after any of `Ctrl+`, `Alt+`, `Shift+`, `Win+` in any order, letter case ignored. nullopt for
// anything else, a modifier given twice included.
std::optional<Chord> ParseChord(std::string_view text);

// What a key does as a player writes it: a code by its letters, case ignored, or `show-hide`.
// The slot, or nullopt.
std::optional<int> ParseAction(std::string_view text);

// A key's name as the player reads it, "Ctrl+Alt+Shift+Win+KEY" with only the modifiers it has,
// written into `out`; returns its length (0 when it does not fit).
std::size_t ChordName(Chord chord, std::span<char> out);

}  // namespace trainer
