#include "trainer/typist.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/backend.h"
#include "platform/keyboard.h"

namespace trainer {

namespace {

// A timer cannot be set shorter than the system's minimum (10 ms on Windows): when one fires
// this close to its time, the rest is waited out here rather than overshot by a new timer.
constexpr std::int64_t kSpinMicros = 2000;

// The keys are still in the window's queue when the last has been sent, and a request to its
// input method overtakes them (the system hands a window what is sent to it before its input).
// The input method is opened again only once the window has answered twice, a while apart: an
// answer comes from its message loop, and the first may come just as it wakes from a stall,
// before it has read the keys; by the second it has been back at its loop for a frame or more.
constexpr int kInputMethodAskMs = 100;
// A window that will not answer (hung, or loading for long) gets its input method back anyway
// after this: the player would find it closed with no idea why.
constexpr int kInputMethodClosedAtMostMs = 3000;

// How often a key release the system refused is tried again.
constexpr int kOwedRetryMs = 50;

// More keys than the longest code has: a code goes into the system's input as one block.
constexpr std::size_t kKeysAtOnce = platform::kKeysPerBlock;

// How long a code waits for the player to let go of a hotkey's modifiers, and how often it looks.
constexpr int kModifierWaitMs = 400;
constexpr int kModifierLookMs = 10;
constexpr std::size_t kMaxHeldModifiers = platform::kMaxHeldAround;

std::int64_t MicrosOf(int ms) { return static_cast<std::int64_t>(ms) * 1000; }

// Whether an input method in `state` would take the letters of a code into its composition
// instead of passing them on to the window: open, and composing native text.
constexpr bool InputMethodTakesLetters(platform::InputMethodState state) {
  return state.known && state.open && state.converting;
}

// What became of a code typed at once.
struct AtOnce {
  bool hadKeys = false;  // any character of it has a key
  bool taken = false;    // the system took any of its strokes
  std::optional<platform::Key> leftDown;
};

// Every key of `code` at once, with `heldModifiers` let go of around them; a character the
// layout has no key for sends nothing.
AtOnce TypeAtOnce(std::string_view code, std::span<const platform::HeldModifier> heldModifiers) {
  std::array<platform::Key, kKeysAtOnce> keys;
  std::size_t count = 0;
  AtOnce outcome;
  const auto press = [&](std::span<const platform::Key> block) {
    const platform::PressResult result = platform::PressKeys(block, heldModifiers);
    outcome.taken = outcome.taken || result.anyTaken;
    outcome.leftDown = result.leftDown;
    return result.allTaken;
  };
  for (const char c : code) {
    if (const std::optional<platform::Key> key = platform::KeyFor(c)) keys[count++] = *key;
    if (count == keys.size()) {
      outcome.hadKeys = true;
      // Refused part of the way: the system takes no more input for now.
      if (!press(keys)) return outcome;
      count = 0;
    }
  }
  outcome.hadKeys = outcome.hadKeys || count > 0;
  if (count > 0 || !heldModifiers.empty()) press(std::span(keys.data(), count));
  return outcome;
}

}  // namespace

void Typist::SetPace(int ms) { paceMs_ = ms < 0 ? 0 : (ms > kMaxPaceMs ? kMaxPaceMs : ms); }

void Typist::Type(std::string_view code, std::uint8_t modifiers) {
  if (busy() || code.empty()) return;
  code_ = code;
  modifiers_ = modifiers;
  codeHasKeys_ = false;
  codeTaken_ = false;
  std::array<platform::HeldModifier, kMaxHeldModifiers> held;
  if (modifiers != 0 && platform::HeldModifierKeys(modifiers, held) > 0) {
    const std::int64_t now = platform::MonotonicMicros();
    phase_ = Phase::WaitingForModifiers;
    modifierWaitEnds_ = now + MicrosOf(kModifierWaitMs);
    due_ = now + MicrosOf(kModifierLookMs);
    ScheduleWake();
    return;
  }
  Begin({});
  if (phase_ == Phase::WaitingToPress) {
    Advance();
  } else {
    ScheduleWake();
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
void Typist::Begin(std::span<const platform::HeldModifier> heldModifiers) {
  SetAsideInputMethod();
  if (paceMs_ == 0) {
    const AtOnce outcome = TypeAtOnce(code_, heldModifiers);
    codeHasKeys_ = outcome.hadKeys;
    codeTaken_ = outcome.taken;
    if (outcome.leftDown) Release(*outcome.leftDown);
    FinishCode(platform::MonotonicMicros());
    return;
  }
  // A paced code takes seconds: the player has long let go by its end, so what is let go of
  // here is not pressed again.
  for (const platform::HeldModifier& held : heldModifiers) platform::KeyUp(held.key);
  next_ = 0;
  phase_ = Phase::WaitingToPress;
  // The gap after the previous code's last key counts like the gap between two keys.
  due_ = lastUp_ ? *lastUp_ + MicrosOf(paceMs_) : 0;
}

void Typist::Stop() {
  platform::CancelWake();
  if (phase_ == Phase::Holding) Release(held_);
  PayOwedReleases();
  GiveBackInputMethod();
  phase_ = Phase::Idle;
  code_ = {};
  queued_ = {};
  next_ = 0;
  // A release still refused is tried again for as long as the trainer runs.
  ScheduleWake();
}

void Typist::Reset() {
  Stop();
  platform::CancelWake();
  owedCount_ = 0;
  paceMs_ = 0;
  lastUp_.reset();
  refused_ = false;
  onRefusedChange_ = nullptr;
  onRefusedChangeContext_ = nullptr;
}

void Typist::OnWake(void* self) { static_cast<Typist*>(self)->Advance(); }

// Takes the step that is due, then asks to be woken when the next one is.
void Typist::Advance() {
  std::int64_t now = platform::MonotonicMicros();
  if (owedCount_ > 0 && now >= owedRetryDue_) PayOwedReleases();
  if (phase_ == Phase::Idle) {
    ScheduleWake();
    return;
  }
  if (now < due_) {
    // Woken early: never cut a hold or a gap short.
    if (due_ - now > kSpinMicros) {
      ScheduleWake();
      return;
    }
    while ((now = platform::MonotonicMicros()) < due_) platform::YieldBriefly();
  }
  switch (phase_) {
    case Phase::WaitingForModifiers: {
      std::array<platform::HeldModifier, kMaxHeldModifiers> held;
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
      AskToGiveBackInputMethod(now);
      break;
    case Phase::Idle:
      break;
  }
  ScheduleWake();
}

void Typist::PressNext(std::int64_t now) {
  const std::optional<platform::Key> key = platform::KeyFor(code_[next_]);
  ++next_;
  codeHasKeys_ = codeHasKeys_ || key.has_value();
  // A character without a key, or a press the system refused: the next one waits its gap as if
  // it had been typed.
  if (!key || !platform::KeyDown(*key)) {
    lastUp_ = now;
    due_ = now + MicrosOf(paceMs_);
    if (next_ >= code_.size()) FinishCode(now);
    return;
  }
  codeTaken_ = true;
  held_ = *key;
  phase_ = Phase::Holding;
  // Counted from when the system has taken the key, which can be a while after it was sent.
  due_ = platform::MonotonicMicros() + MicrosOf(paceMs_);
}

void Typist::ReleaseHeld() {
  Release(held_);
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
  NoteCodeOutcome();
  code_ = {};
  next_ = 0;
  phase_ = inputMethodClosed_ ? Phase::GivingBackInputMethod : Phase::Idle;
  due_ = lastUp + MicrosOf(kInputMethodAskMs);
  inputMethodGivenBackBy_ = lastUp + MicrosOf(kInputMethodClosedAtMostMs);
  focusedWindowAnswered_ = false;
  if (queued_.empty()) return;
  code_ = queued_;
  queued_ = {};
  modifiers_ = 0;
  codeHasKeys_ = false;
  codeTaken_ = false;
  Begin({});
}

// A code the system took nothing of is worth telling the player about; the next code that
// arrives clears it.
void Typist::NoteCodeOutcome() {
  if (!codeHasKeys_) return;
  const bool refused = !codeTaken_;
  if (refused == refused_) return;
  refused_ = refused;
  if (onRefusedChange_) onRefusedChange_(onRefusedChangeContext_);
}

void Typist::SetAsideInputMethod() {
  // Already closed by this typist for a code just typed: it stays closed for this one too.
  if (inputMethodClosed_) return;
  if (!InputMethodTakesLetters(platform::ReadInputMethod())) return;
  platform::SetInputMethodOpen(false);
  inputMethodClosed_ = true;
}

void Typist::AskToGiveBackInputMethod(std::int64_t now) {
  const bool answered = platform::FocusedWindowAnswers();
  if ((answered && focusedWindowAnswered_) || now >= inputMethodGivenBackBy_) {
    GiveBackInputMethod();
    phase_ = Phase::Idle;
    return;
  }
  focusedWindowAnswered_ = answered;
  due_ = platform::MonotonicMicros() + MicrosOf(kInputMethodAskMs);
}

void Typist::GiveBackInputMethod() {
  if (!inputMethodClosed_) return;
  inputMethodClosed_ = false;
  platform::SetInputMethodOpen(true);
}

// A release the system refuses is owed: left as it is, the key would stay down in the game.
void Typist::Release(platform::Key key) {
  if (platform::KeyUp(key)) return;
  for (std::size_t i = 0; i < owedCount_; ++i) {
    if (owed_[i] == key) return;
  }
  if (owedCount_ == owed_.size()) return;
  owed_[owedCount_++] = key;
  owedRetryDue_ = platform::MonotonicMicros() + MicrosOf(kOwedRetryMs);
}

void Typist::PayOwedReleases() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < owedCount_; ++i) {
    if (!platform::KeyUp(owed_[i])) owed_[kept++] = owed_[i];
  }
  owedCount_ = kept;
  owedRetryDue_ = platform::MonotonicMicros() + MicrosOf(kOwedRetryMs);
}

void Typist::ScheduleWake() {
  const bool stepping = phase_ != Phase::Idle;
  if (!stepping && owedCount_ == 0) {
    platform::CancelWake();
    return;
  }
  std::int64_t due = stepping ? due_ : owedRetryDue_;
  if (stepping && owedCount_ > 0) due = std::min(due, owedRetryDue_);
  const std::int64_t left = due - platform::MonotonicMicros();
  // Capped before the rounding, so that it is done in 32 bits: a 64-bit division costs the 32-bit
  // program a library routine. No step waits that long, and a wake that comes early goes back
  // to sleep.
  constexpr std::int64_t kLongestWakeMicros = std::int64_t{1} << 30;
  const auto wait =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, kLongestWakeMicros));
  // Rounded up: a timer that fires on time must not fire before the step is due.
  const std::int32_t ms = (wait + 999) / 1000;
  platform::ScheduleWake(ms, &Typist::OnWake, this);
}

}  // namespace trainer
