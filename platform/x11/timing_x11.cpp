/*
 * Keeps the loop's deadlines on the steady clock, so changes to the wall time don't move them.
 * Periodic unit timers rearm themselves, while the single wake-up is used up by firing; the
 * nearest deadline of either, or of the foreground check, sets how long the loop may wait.
 */
#include <sched.h>

#include <algorithm>
#include <chrono>

#include "platform/x11/x11.h"

namespace platform {

namespace x11 {

void FireDueTimers() {
  const auto now = Clock::now();
  for (std::size_t unit = 1; unit < UnitCount(); ++unit) {
    const std::int32_t period = TheRuntime().timerPeriodMs[unit];
    if (period <= 0 || !TheRuntime().units[unit]) continue;
    if (now < TheRuntime().timerDue[unit]) continue;
    // Counted from now, so missed ticks are not made up: a 100 ms timer due at 1000 but reached at
    // 1250 is next due at 1350.
    TheRuntime().timerDue[unit] = now + std::chrono::milliseconds(period);
    Raise(static_cast<UnitId>(unit), Event::Periodic);
    // The handler may have ended the runtime, which clears the form.
    if (!TheRuntime().form) return;
  }
}

// Milliseconds until the next timer is due; -1 when none runs.
int NextTimerTimeout() {
  int timeout = -1;
  const auto now = Clock::now();
  for (std::size_t unit = 1; unit < UnitCount(); ++unit) {
    if (TheRuntime().timerPeriodMs[unit] <= 0 || !TheRuntime().units[unit]) continue;
    // Rounded up: 0.4 ms left must give 1, since 0 would have the loop spin until the timer is
    // due.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(TheRuntime().timerDue[unit] - now).count();
    const int ms = static_cast<int>(std::max<long long>(0, left));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  if (TheRuntime().wake.callback) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(TheRuntime().wake.due - now).count();
    const int ms = static_cast<int>(std::max<long long>(0, left));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  if (const int ms = x11::ForegroundCheckTimeout(); ms >= 0) {
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

void FireDueWake() {
  if (!TheRuntime().wake.callback || Clock::now() < TheRuntime().wake.due) return;
  // Copied and cleared before the call, so a wake-up the callback schedules is not wiped
  // afterwards.
  const Wake wake = TheRuntime().wake;
  TheRuntime().wake = {};
  wake.callback(wake.context);
}

}  // namespace x11

// The backend's own steps, by their short names.
using namespace x11;

std::int64_t MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

void YieldBriefly() { sched_yield(); }

void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context) {
  // Replaces a wake-up still pending; a negative delay makes it due at once.
  TheRuntime().wake =
      Wake{Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), callback, context};
}

void CancelWake() { TheRuntime().wake = {}; }

}  // namespace platform
