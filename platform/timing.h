#pragma once
// Time for work spread over the message loop: a clock that only goes forward, and one wake-up
// call at a time from the loop, so a handler can come back later without blocking the window.

#include <cstdint>

namespace platform {

// Microseconds since an arbitrary start, on a clock that is never set back.
std::int64_t MonotonicMicros();

// Lets other threads and processes run for a moment: for waits too short for a timer.
void YieldBriefly();

using WakeCallback = void (*)(void* context);

// Calls `callback(context)` once from the message loop, no sooner than the system's timers
// allow after `delayMs` (they can fire a little early or late: callers check the clock). A new
// call replaces the pending one. While nothing is pending no timer runs.
void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context);
void CancelWake();

}  // namespace platform
