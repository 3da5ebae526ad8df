#pragma once
// What the trainer does with its window's events: registering the digit hotkeys, turning a press
// into typed input, and hiding the window.

#include <cstdint>

namespace trainer {

// The window's created event: one hotkey per code-table row, with the key list as receiver.
void RegisterTrainerHotkeys();

// The key list's feedback event: `first` is the hotkey identifier, `second` is unused.
void DispatchHotkey(std::int32_t first, std::int32_t second);

// The key list's double-click event.
void HideOnDoubleClick(std::int32_t x, std::int32_t y, std::int32_t modifiers);

// The two timers' periodic events; their period is 0, so they never run.
void TypeQuiltboxOnTimer();
void TypeMarbleOnTimer();

}  // namespace trainer
