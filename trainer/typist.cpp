#include "trainer/typist.h"

#include <array>
#include <span>

#include "platform/backend.h"
#include "trainer/state.h"

namespace trainer {

namespace {

// A timer cannot be set shorter than the system's minimum (10 ms on Windows): when one fires
// this close to its time, the rest is waited out here rather than overshot by a new timer.
constexpr std::int64_t kSpinMicros = 2000;

// The keys are still in the window's queue when the last has been sent, and a request to its
// input method overtakes them (the system hands a window what is sent to it before its input):
// the input method is opened again only once the window has had time to take them all.
constexpr int kInputMethodSettleMs = 250;

// More keys than the longest code has: a code goes into the system's input as one block.
constexpr std::size_t kKeysAtOnce = 32;

// How long a code waits for the player to let go of a hotkey's modifiers, and how often it looks.
constexpr int kModifierWaitMs = 400;
constexpr int kModifierLookMs = 10;
constexpr std::size_t kMaxHeldModifiers = 8;

std::int64_t MicrosOf(int ms) { return static_cast<std::int64_t>(ms) * 1000; }

// Whether an input method in `state` would take the letters of a code into its composition
// instead of passing them on to the window: open, and composing native text.
constexpr bool InputMethodTakesLetters(platform::InputMethodState state) {
  return state.known && state.open && state.converting;
}

// Every key of `code` at once, with `heldModifiers` let go of around them; a character the
// layout has no key for sends nothing.
void TypeAtOnce(std::string_view code, std::span<const platform::Key> heldModifiers) {
  std::array<platform::Key, kKeysAtOnce> keys;
  std::size_t count = 0;
  for (const char c : code) {
    if (const std::optional<platform::Key> key = platform::KeyFor(c)) keys[count++] = *key;
    if (count == keys.size()) {
      platform::PressKeys(keys, heldModifiers);
      count = 0;
    }
  }
  if (count > 0 || !heldModifiers.empty()) {
    platform::PressKeys(std::span(keys.data(), count), heldModifiers);
  }
}

}  // namespace

void Typist::SetPace(int ms) { paceMs_ = ms < 0 ? 0 : (ms > kMaxPaceMs ? kMaxPaceMs : ms); }

void Typist::Type(std::string_view code, std::uint8_t modifiers) {
  if (busy() || code.empty()) return;
  code_ = code;
  modifiers_ = modifiers;
  std::array<platform::Key, kMaxHeldModifiers> held;
  if (modifiers != 0 && platform::HeldModifierKeys(modifiers, held) > 0) {
    const std::int64_t now = platform::MonotonicMicros();
    phase_ = Phase::WaitingForModifiers;
    modifierWaitEnds_ = now + MicrosOf(kModifierWaitMs);
    due_ = now + MicrosOf(kModifierLookMs);
    WakeAt(due_);
    return;
  }
  Begin({});
  if (phase_ == Phase::WaitingToPress) {
    Advance();
  } else if (phase_ != Phase::Idle) {
    WakeAt(due_);
  }
}

void Typist::TypeWhenFree(std::string_view code) {
  if (!busy()) {
    Type(code);
  } else if (queued_.empty()) {
    queued_ = code;
  }
}

// Starts typing code_, with `heldModifiers` let go of first.
void Typist::Begin(std::span<const platform::Key> heldModifiers) {
  SetAsideInputMethod();
  if (paceMs_ == 0) {
    TypeAtOnce(code_, heldModifiers);
    FinishCode(platform::MonotonicMicros());
    return;
  }
  // A paced code takes seconds: the player has long let go by its end, so what is let go of
  // here is not pressed again.
  for (const platform::Key key : heldModifiers) platform::KeyUp(key);
  next_ = 0;
  phase_ = Phase::WaitingToPress;
  // The gap after the previous code's last key counts like the gap between two keys.
  due_ = lastUp_ ? *lastUp_ + MicrosOf(paceMs_) : 0;
}

void Typist::Stop() {
  platform::CancelWake();
  if (phase_ == Phase::Holding) platform::KeyUp(held_);
  GiveBackInputMethod();
  phase_ = Phase::Idle;
  code_ = {};
  queued_ = {};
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
  switch (phase_) {
    case Phase::WaitingForModifiers: {
      std::array<platform::Key, kMaxHeldModifiers> held;
      const std::size_t count = platform::HeldModifierKeys(modifiers_, held);
      if (count == 0) {
        Begin({});
      } else if (now >= modifierWaitEnds_) {
        Begin(std::span(held.data(), count));
      } else {
        due_ = now + MicrosOf(kModifierLookMs);
      }
      break;
    }
    case Phase::WaitingToPress:
      PressNext(now);
      break;
    case Phase::Holding:
      ReleaseHeld();
      break;
    case Phase::GivingBackInputMethod:
      GiveBackInputMethod();
      phase_ = Phase::Idle;
      break;
    case Phase::Idle:
      break;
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
    if (next_ >= code_.size()) FinishCode(now);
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
    FinishCode(*lastUp_);
    return;
  }
  phase_ = Phase::WaitingToPress;
}

// The code's last key is up: nothing is left to do but give back an input method it closed.
void Typist::FinishCode(std::int64_t lastUp) {
  code_ = {};
  next_ = 0;
  phase_ = inputMethodClosed_ ? Phase::GivingBackInputMethod : Phase::Idle;
  due_ = lastUp + MicrosOf(kInputMethodSettleMs);
  if (queued_.empty()) return;
  code_ = queued_;
  queued_ = {};
  modifiers_ = 0;
  Begin({});
}

void Typist::SetAsideInputMethod() {
  // Already closed by this typist for a code just typed: it stays closed for this one too.
  if (inputMethodClosed_) return;
  if (!InputMethodTakesLetters(platform::ReadInputMethod())) return;
  platform::SetInputMethodOpen(false);
  inputMethodClosed_ = true;
}

void Typist::GiveBackInputMethod() {
  if (!inputMethodClosed_) return;
  inputMethodClosed_ = false;
  platform::SetInputMethodOpen(true);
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
