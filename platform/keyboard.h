#pragma once
// The press-key service: injects the keys that type characters into the system's input. The
// backend's part is declared in platform/backend.h.

#include "platform/backend.h"

namespace platform {

// Presses and releases the key for `ch`, by the program's own keyboard layout; the shift state
// the layout asks for is dropped, so capitals come out as plain letters. A character the layout
// has no key for sends nothing.
void PressKey(char ch);

}  // namespace platform
