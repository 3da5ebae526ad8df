#pragma once
// Everything the trainer keeps from one event to the next, with one owner.

#include <array>
#include <cstdint>

#include "platform/form.h"
#include "trainer/code_table.h"
#include "trainer/game_focus.h"
#include "trainer/typist.h"

namespace trainer {

// What the toggle slot has done so far: the first toggle hides, then it alternates.
enum class Visibility : std::uint8_t { NeverToggled, Hidden, Shown };

// The units the trainer works on, as the program's form names them: the window it shows and
// hides, and the unit whose feedback event receives the hotkeys' presses.
struct WindowUnits {
  const platform::Form* form = nullptr;
  platform::UnitId window = 0;
  platform::UnitId receiver = 0;
};

struct State {
  // By slot, from slot 1; 0 means "no hotkey".
  std::array<std::int32_t, kSlotCount> hotkeyIds{};
  Visibility visibility = Visibility::NeverToggled;
  WindowUnits units;
  Typist typist;
  GameWatch game;

  // The identifier in slot `number`: slots are numbered from 1, as the code table numbers them.
  std::int32_t& IdInSlot(int number) { return hotkeyIds[static_cast<std::size_t>(number - 1)]; }
};

// The program's one trainer state; it starts zeroed with the process.
State& TheState();

// Back to how the process started it, for tests: no hotkeys, never toggled, no window, pace 0
// and no key held.
void ResetState();

}  // namespace trainer
