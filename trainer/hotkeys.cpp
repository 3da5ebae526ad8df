/*
 * Registers a hotkey for each row of the code table and turns a press into typed input or a shown
 * or hidden window. RegisterTrainerHotkeys stores the identifiers by slot, and DispatchHotkey
 * finds what to run by comparing against them.
 */
#include "trainer/hotkeys.h"

#include "app/trainer_window.h"
#include "platform/hotkeys.h"
#include "trainer/code_table.h"
#include "trainer/type_code.h"

namespace trainer {

namespace {

// Slots count from 1 and the array from 0: slot 3 is hotkeyIds[2], and slot 0 would fall before
// its start.
std::int32_t& Slot(int slot) { return hotkeyIds[slot - 1]; }

void ToggleVisibility() {
  // State 1 makes the next press show the window and store 2; any other value hides it and stores
  // 1.
  const bool show = visibilityState == 1;
  platform::SetVisible(app::trainerWindow, app::TrainerWindow, show);
  visibilityState = show ? 2 : 1;
}

}  // namespace

void RegisterTrainerHotkeys() {
  for (const CodeRow& row : kCodeTable) {
    const auto window = platform::UnitHandle(app::trainerWindow, app::TrainerWindow);
    const auto receiver = platform::UnitHandle(app::trainerWindow, app::标签1);
    Slot(row.slot) = platform::RegisterHotkey(window, receiver, 0, row.virtualKey);
  }
}

void DispatchHotkey(std::int32_t first, std::int32_t /*second*/) {
  // 0 is "no hotkey": anyone can send the label a 0, and it must not match a refused slot.
  if (first == 0) return;
  for (const CodeRow& row : kCodeTable) {
    if (Slot(row.slot) == first) TypeCode(row.code);
  }
  if (Slot(kNinthCodeSlot) == first) TypeCode(kNinthCode);
  if (Slot(kToggleSlot) == first) ToggleVisibility();
}

void HideOnDoubleClick(std::int32_t, std::int32_t, std::int32_t) {
  platform::SetVisible(app::trainerWindow, app::TrainerWindow, false);
}

void TypeQuiltboxOnTimer() { TypeCode(kCodeTable[2].code); }
void TypeMarbleOnTimer() { TypeCode(kCodeTable[1].code); }

}  // namespace trainer
