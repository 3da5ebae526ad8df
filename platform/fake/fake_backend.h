#pragma once
// A backend without a window system, for unit tests: it records what the portable code asks of
// the platform and answers from a few settings the test chooses.

#include <cstdint>
#include <set>
#include <vector>

#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace platform::fake {

struct HotkeyCall {
  NativeHandle window, receiver;
  std::uint32_t modifiers, virtualKey;
};

struct VisibleCall {
  UnitId unit;
  bool visible;
};

struct State {
  // Settings.
  std::set<std::uint32_t> refusedKeys;  // virtual keys whose registration fails
  // Records.
  std::vector<HotkeyCall> hotkeyCalls;
  std::vector<KeyEvent> keyEvents;
  std::vector<VisibleCall> visibleCalls;
  int unitHandleCalls = 0;
  int cursorQueries = 0;
  std::int32_t nextHotkeyId = 0;  // 0: start from the runtime's first identifier
  const Form* loaded = nullptr;
};

State& state();
void Reset();

// A unit's handle in this backend: distinct, non-zero, derived from its id.
constexpr NativeHandle HandleOf(UnitId unit) { return 0x1000 + static_cast<NativeHandle>(unit); }

}  // namespace platform::fake
