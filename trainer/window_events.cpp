#include "trainer/window_events.h"

#include <array>
#include <span>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "trainer/bindings.h"
#include "trainer/code_table.h"
#include "trainer/game_focus.h"
#include "trainer/typist.h"

namespace trainer {

namespace {

void SetWindowVisible(bool visible) {
  const WindowUnits& units = TheState().units;
  if (units.form) platform::SetVisible(*units.form, units.window, visible);
}

// Shows the window when it is hidden, however it was hidden (a double-click, the hidden setting,
// this key), and hides it when it shows.
void ToggleVisibility() {
  const WindowUnits& units = TheState().units;
  if (units.form) SetWindowVisible(!platform::IsVisible(*units.form, units.window));
}

// The names of the keys the system refused, "F3, Ctrl+5", for the caption.
void NoteRefusedKeys() {
  State& state = TheState();
  state.refusedSize = 0;
  const std::span<char> out(state.refusedNames);
  for (const RegisteredKey& key : state.Keys()) {
    if (key.id != 0) continue;
    std::array<char, 32> name;
    const std::size_t size = ChordName(key.binding.chord, name);
    const std::size_t separator = state.refusedSize == 0 ? 0 : 2;
    if (size == 0 || state.refusedSize + separator + size > out.size()) continue;
    if (separator != 0) {
      out[state.refusedSize++] = ',';
      out[state.refusedSize++] = ' ';
    }
    for (std::size_t i = 0; i < size; ++i) out[state.refusedSize++] = name[i];
  }
}

void RunSlot(int slot, std::uint8_t heldModifiers) {
  if (slot == kToggleSlot) {
    ToggleVisibility();
    return;
  }
  const std::string_view code = CodeOfSlot(slot);
  if (!code.empty()) TheState().typist.Type(code, heldModifiers);
}

// What a timer does: type its code, while the game (when one is named) is in front; a code being
// typed goes first.
void RunTimer(std::size_t timer) {
  RefreshGameFocus();
  if (!GameIsInFront()) return;
  TheState().typist.TypeWhenFree(CodeOfSlot(TheState().timerSlots[timer]));
}

}  // namespace

void RegisterTrainerHotkeys(const WindowUnits& units) {
  State& state = TheState();
  state.units = units;
  const auto window = platform::UnitHandle(*units.form, units.window);
  const auto receiver = platform::UnitHandle(*units.form, units.receiver);
  // All at once: a system that confirms each key with its server confirms them together.
  const std::span<const Binding> bindings = state.bindings.View();
  const std::size_t count = bindings.size();
  std::array<Chord, kMaxBindings> chords;
  std::array<std::int32_t, kMaxBindings> ids;
  for (std::size_t i = 0; i < count; ++i) chords[i] = bindings[i].chord;
  platform::RegisterHotkeys(window, receiver, {chords.data(), count}, {ids.data(), count});
  for (std::size_t i = 0; i < count; ++i) state.keys[i] = RegisteredKey{bindings[i], ids[i]};
  state.keyCount = count;
  NoteRefusedKeys();
  // A code the system refused is told of in the caption, as a refused key is.
  state.typist.OnRefusedChange(&RefreshCaptionNote);
  StartFollowingGame();
}

void DispatchHotkey(std::int32_t first, std::int32_t /*second*/) {
  // 0 is "no hotkey": anyone can send the receiver a 0, and it must not match a refused key.
  if (first == 0) return;
  State& state = TheState();
  // The press may have been taken just before the focus left the game and the keys went back.
  RefreshGameFocus();
  const bool forTheTrainer = HotkeysAreTheTrainers();
  for (const RegisteredKey& key : state.Keys()) {
    if (key.id != first) continue;
    if (forTheTrainer) {
      RunSlot(key.binding.slot, key.binding.chord.modifiers);
    } else if (const Chord chord = key.binding.chord;
               chord.modifiers == 0 && chord.key >= '0' && chord.key <= '9') {
      // The press was taken just before the focus left the game. The key is handed back by
      // now, so the digit typed again reaches the program the user types into.
      platform::PressKey(static_cast<char>(chord.key));
    }
  }
}

void HideOnDoubleClick(std::int32_t, std::int32_t, std::int32_t) { SetWindowVisible(false); }

void OnQuiltboxTimer() { RunTimer(0); }
void OnMarbleGateTimer() { RunTimer(1); }

}  // namespace trainer
