#include "trainer/window_events.h"

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "trainer/code_table.h"
#include "trainer/game_focus.h"
#include "trainer/typist.h"

namespace trainer {

namespace {

void SetWindowVisible(bool visible) {
  const WindowUnits& units = TheState().units;
  if (units.form) platform::SetVisible(*units.form, units.window, visible);
}

void ToggleVisibility() {
  State& state = TheState();
  const bool show = state.visibility == Visibility::Hidden;
  SetWindowVisible(show);
  state.visibility = show ? Visibility::Shown : Visibility::Hidden;
}

std::string_view CodeOfKey(char key) {
  for (const CodeRow& row : kCodeTable) {
    if (row.key == key) return row.code;
  }
  return {};
}

}  // namespace

void RegisterTrainerHotkeys(const WindowUnits& units) {
  State& state = TheState();
  state.units = units;
  const auto window = platform::UnitHandle(*units.form, units.window);
  const auto receiver = platform::UnitHandle(*units.form, units.receiver);
  for (const CodeRow& row : kCodeTable) {
    state.IdInSlot(row.slot) = platform::RegisterHotkey(window, receiver, row.hotkeyKey);
  }
  StartFollowingGame();
}

void DispatchHotkey(std::int32_t first, std::int32_t /*second*/) {
  // 0 is "no hotkey": anyone can send the receiver a 0, and it must not match a refused slot.
  if (first == 0) return;
  State& state = TheState();
  // The press may have been taken just before the focus left the game and the keys went back.
  RefreshGameFocus();
  const bool forTheTrainer = HotkeysAreTheTrainers();
  for (const CodeRow& row : kCodeTable) {
    if (state.IdInSlot(row.slot) != first) continue;
    if (forTheTrainer) {
      TypeCode(row.code);
    } else {
      // The press was taken just before the focus left the game. The key is handed back by
      // now, so the digit typed again reaches the program the user types into.
      platform::PressKey(row.key);
    }
  }
  if (!forTheTrainer) return;
  if (state.IdInSlot(kNinthCodeSlot) == first) TypeCode(kNinthCode);
  if (state.IdInSlot(kToggleSlot) == first) ToggleVisibility();
}

void HideOnDoubleClick(std::int32_t, std::int32_t, std::int32_t) { SetWindowVisible(false); }

void OnQuiltboxTimer() { TypeCode(CodeOfKey('3')); }
void OnMarbleGateTimer() { TypeCode(CodeOfKey('2')); }

}  // namespace trainer
