#include "platform/fake/fake_backend.h"

#include "platform/hotkeys.h"
#include "platform/pointer.h"

namespace platform {

namespace fake {

State& state() {
  static State s;
  return s;
}

void Reset() { state() = State{}; }

}  // namespace fake

void InitRuntime() {}

void LoadStartupWindow(const Form& form) {
  fake::state().loaded = &form;
  CallBound(form, 0, Event::Created, EventArgs{});
}

void RunMessageLoop() {}
int FinishRuntime() { return 0; }

NativeHandle UnitHandle(const Form&, UnitId unit) {
  ++fake::state().unitHandleCalls;
  return fake::HandleOf(unit);
}

void SetVisible(const Form&, UnitId unit, bool visible) {
  fake::state().visibleCalls.push_back({unit, visible});
}

std::int32_t RegisterHotkey(NativeHandle window, NativeHandle receiver, std::uint32_t modifiers,
                            std::uint32_t virtualKey) {
  auto& s = fake::state();
  if (s.nextHotkeyId == 0) s.nextHotkeyId = kFirstHotkeyId;
  s.hotkeyCalls.push_back({window, receiver, modifiers, virtualKey});
  const std::int32_t id = s.nextHotkeyId++;
  return s.refusedKeys.count(virtualKey) ? 0 : id;
}

// A US layout's letters and digits; anything else has no key.
std::int16_t ScanCharacter(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<std::int16_t>(0x100 | ch);  // Shift + letter
  if (ch >= 'a' && ch <= 'z') return static_cast<std::int16_t>(ch - 'a' + 'A');
  if (ch >= '0' && ch <= '9') return ch;
  return -1;
}

void InjectKey(KeyEvent event) { fake::state().keyEvents.push_back(event); }

NativeHandle WindowUnderCursor() {
  ++fake::state().cursorQueries;
  return 0;
}

}  // namespace platform
