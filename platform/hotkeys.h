#pragma once
// The hotkey service: global hotkeys on a window whose presses arrive as a label's feedback event.

#include <cstdint>

#include "platform/runtime.h"

namespace platform {

inline constexpr unsigned kHotkeyFeedbackMessage = 0x8075;
inline constexpr std::int32_t kFirstHotkeyId = 33001;

// Returns the hotkey's identifier, or 0 when the system refuses the key. An identifier is used
// up by every call, refused or not.
std::int32_t RegisterHotkey(NativeHandle window, NativeHandle receiver, std::uint32_t modifiers,
                            std::uint32_t virtualKey);

}  // namespace platform
