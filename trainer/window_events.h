#pragma once
// What the trainer does with its window's events: registering the digit hotkeys, turning a press
// into typed input, and hiding the window. The program's form binds these to its units.

#include <cstdint>

#include "trainer/state.h"

namespace trainer {

// For the window's created event: remembers the units to work on, then registers one hotkey per
// code-table row on `units.window`, whose presses arrive at `units.receiver`.
void RegisterTrainerHotkeys(const WindowUnits& units);

// The receiver's feedback event: `first` is the hotkey identifier, `second` is unused.
void DispatchHotkey(std::int32_t first, std::int32_t second);

// A double-click event: hides the window.
void HideOnDoubleClick(std::int32_t x, std::int32_t y, std::int32_t modifiers);

// The two timers' periodic events, each typing one code; their period is 0, so they never run.
void OnQuiltboxTimer();
void OnMarbleGateTimer();

}  // namespace trainer
