#include "trainer/typist.h"

#include "platform/backend.h"
#include "trainer/state.h"

namespace trainer {

namespace {

// A timer cannot be set shorter than the system's minimum (10 ms on Windows): when one fires
// this close to its time, the rest is waited out here rather than overshot by a new timer.
constexpr std::int64_t kSpinMicros = 2000;

std::int64_t MicrosOf(int ms) { return static_cast<std::int64_t>(ms) * 1000; }

}  // namespace

void Typist::SetPace(int ms) { paceMs_ = ms < 0 ? 0 : (ms > kMaxPaceMs ? kMaxPaceMs : ms); }

void Typist::Type(std::string_view code) {
  if (paceMs_ == 0) {
    for (const char c : code) platform::PressKey(c);
    return;
  }
  if (busy() || code.empty()) return;
  code_ = code;
  next_ = 0;
  phase_ = Phase::WaitingToPress;
  // The gap after the previous code's last key counts like the gap between two keys.
  due_ = lastUp_ ? *lastUp_ + MicrosOf(paceMs_) : 0;
  Advance();
}

void Typist::Stop() {
  platform::CancelWake();
  if (phase_ == Phase::Holding) platform::KeyUp(held_);
  phase_ = Phase::Idle;
  code_ = {};
  next_ = 0;
}

void Typist::Reset() {
  Stop();
  paceMs_ = 0;
  lastUp_.reset();
}

void Typist::OnWake(void* self) { static_cast<Typist*>(self)->Advance(); }

// Takes the step that is due, then asks to be woken when the next one is.
void Typist::Advance() {
  if (phase_ == Phase::Idle) return;
  std::int64_t now = platform::MonotonicMicros();
  if (now < due_) {
    // Woken early: never cut a hold or a gap short.
    if (due_ - now > kSpinMicros) {
      WakeAt(due_);
      return;
    }
    while ((now = platform::MonotonicMicros()) < due_) platform::YieldBriefly();
  }
  if (phase_ == Phase::WaitingToPress) {
    PressNext(now);
  } else {
    ReleaseHeld();
  }
  WakeAt(due_);
}

void Typist::PressNext(std::int64_t now) {
  const std::optional<platform::Key> key = platform::KeyFor(code_[next_]);
  ++next_;
  if (!key) {
    // Nothing to send for this character: the next one waits its gap as if it had been typed.
    lastUp_ = now;
    due_ = now + MicrosOf(paceMs_);
    if (next_ >= code_.size()) Stop();
    return;
  }
  platform::KeyDown(*key);
  held_ = *key;
  phase_ = Phase::Holding;
  // Counted from when the system has taken the key, which can be a while after it was sent.
  due_ = platform::MonotonicMicros() + MicrosOf(paceMs_);
}

void Typist::ReleaseHeld() {
  platform::KeyUp(held_);
  lastUp_ = platform::MonotonicMicros();
  due_ = *lastUp_ + MicrosOf(paceMs_);
  if (next_ >= code_.size()) {
    phase_ = Phase::Idle;
    code_ = {};
    next_ = 0;
    return;
  }
  phase_ = Phase::WaitingToPress;
}

void Typist::WakeAt(std::int64_t due) {
  if (phase_ == Phase::Idle) {
    platform::CancelWake();
    return;
  }
  const std::int64_t left = due - platform::MonotonicMicros();
  // Rounded up: a timer that fires on time must not fire before the step is due.
  const auto ms = static_cast<std::int32_t>(left <= 0 ? 0 : (left + 999) / 1000);
  platform::ScheduleWake(ms, &Typist::OnWake, this);
}

void TypeCode(std::string_view code) { TheState().typist.Type(code); }

}  // namespace trainer
