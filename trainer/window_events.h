#pragma once
// What the trainer does with its window's events: registering the hotkeys bound (the digits by
// default), turning a press into typed input or showing and hiding the window, and the timers
// that type a code again and again. The program's form binds these to its units.

#include <cstdint>

#include "trainer/state.h"

namespace trainer {

// For the window's created event: remembers the units to work on, then registers each key bound
// on `units.window`, whose presses arrive at `units.receiver`; the caption names the keys the
// system refused.
void RegisterTrainerHotkeys(const WindowUnits& units);

// The receiver's feedback event: `first` is the hotkey identifier, `second` is unused.
void DispatchHotkey(std::int32_t first, std::int32_t second);

// A double-click event: hides the window.
void HideOnDoubleClick(std::int32_t x, std::int32_t y, std::int32_t modifiers);

// The two timers' periodic events, each typing one code (the slot-3 and the slot-2 code, unless
// repeats say otherwise) while the game is in front; their period is 0 unless repeats set it.
void OnQuiltboxTimer();
void OnMarbleGateTimer();

}  // namespace trainer
