#pragma once
// The hotkey service: global hotkeys on a window whose presses arrive as a unit's feedback
// event. The backend's part is declared in platform/backend.h.

#include <cstdint>

#include "platform/backend.h"

namespace platform {

// The first identifier RegisterHotkey gives; each call takes the next.
inline constexpr std::int32_t kFirstHotkeyId = 33001;

}  // namespace platform
