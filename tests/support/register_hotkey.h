#pragma once
// One key registered as the runtime registers each of a batch, for the backends' own tests.

#include <cstdint>

#include "platform/backend.h"

namespace testsupport {

// The key's identifier, or 0 when the system refuses it.
inline std::int32_t RegisterHotkey(platform::NativeHandle window, platform::NativeHandle receiver,
                                   platform::HotkeyKey key, std::uint8_t modifiers = 0) {
  const platform::HotkeyChord chord{key, modifiers};
  std::int32_t id = 0;
  platform::RegisterHotkeys(window, receiver, {&chord, 1}, {&id, 1});
  return id;
}

}  // namespace testsupport
