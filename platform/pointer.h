#pragma once

#include "platform/runtime.h"

namespace platform {

// The innermost visible window under the mouse cursor.
NativeHandle WindowUnderCursor();

}  // namespace platform
