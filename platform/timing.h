#pragma once
// Time for work spread over the message loop: a clock that only goes forward, and one wake-up
// call at a time from the loop, so a handler can come back later without blocking the window.
// Declared in platform/backend.h.

#include "platform/backend.h"
