#pragma once
// Everything the trainer keeps from one event to the next, with one owner.

#include <array>
#include <cstdint>

#include "platform/form.h"
#include "trainer/bindings.h"
#include "trainer/code_table.h"
#include "trainer/game_focus.h"
#include "trainer/language.h"
#include "trainer/typist.h"

namespace trainer {

// The units the trainer works on, as the program's form names them: the window it shows and
// hides, and the unit whose feedback event receives the hotkeys' presses.
struct WindowUnits {
  const platform::Form* form = nullptr;
  platform::UnitId window = 0;
  platform::UnitId receiver = 0;
};

// A key registered for a binding: the identifier the system gave it (0: refused).
struct RegisteredKey {
  Binding binding;
  std::int32_t id = 0;
};

// A code typed again and again while the game is in front, by one of the window's two timers.
struct Repeat {
  int slot = 0;
  int seconds = 0;
};
inline constexpr std::size_t kMaxRepeats = 2;

// How the program asks the trainer to run: set once, before the window is built.
struct Settings {
  int paceMs = 0;
  std::string_view game;  // empty: none named
  Bindings bindings = DefaultBindings();
  std::array<Repeat, kMaxRepeats> repeats{};
  std::size_t repeatCount = 0;
  Language language = Language::Chinese;
};

struct State {
  Bindings bindings = DefaultBindings();
  std::array<RegisteredKey, kMaxBindings> keys{};
  std::size_t keyCount = 0;
  // What each of the two timers types: the first the slot-3 code, the second the slot-2 code,
  // unless repeats say otherwise.
  std::array<int, kMaxRepeats> timerSlots{3, 2};
  Language language = Language::Chinese;
  // The names of the keys the system refused, for the caption; UTF-8.
  std::array<char, 256> refusedNames{};
  std::size_t refusedSize = 0;
  WindowUnits units;
  Typist typist;
  GameWatch game;

  std::span<const RegisteredKey> Keys() const { return {keys.data(), keyCount}; }
  // The identifier of the first key registered for slot `number` (slots are numbered from 1, as
  // the code table numbers them); 0 when none holds one.
  std::int32_t IdInSlot(int number) const {
    for (const RegisteredKey& key : Keys()) {
      if (key.binding.slot == number && key.id != 0) return key.id;
    }
    return 0;
  }
  std::string_view RefusedNames() const { return {refusedNames.data(), refusedSize}; }
};

// The program's one trainer state; it starts zeroed with the process.
State& TheState();

// Sets the trainer up as the program asks, before the window is built.
void Configure(const Settings& settings);

// Back to how the process started it, for tests: no hotkeys, the digits bound, no window, pace
// 0 and no key held.
void ResetState();

}  // namespace trainer
