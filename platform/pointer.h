#pragma once
// The pointer: the window under the mouse cursor. Declared in platform/backend.h.

#include "platform/backend.h"
