#include "trainer/typist.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/utf8.h"
#include "trainer/code_text.h"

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

// One step of a code as the typist takes it: a key to press, a wait, or nothing (a character of
// the trainer's own code that the layout has no key for).
struct Step {
  enum class Kind : std::uint8_t { Nothing, Press, Wait };
  Kind kind = Kind::Nothing;
  platform::TypedKey press;
  int waitMs = 0;
  std::size_t length = 1;  // of the code's text
};

Step StepAt(const Code& code, std::size_t at, platform::KeyboardLayout layout) {
  Step step;
  if (!code.playersOwn) {
    if (const std::optional<platform::Key> key = platform::KeyFor(code.text[at])) {
      step.kind = Step::Kind::Press;
      step.press.key = *key;
    }
    return step;
  }
  const CodeStep read = ReadCodeStep(platform::Slice(code.text, at));
  step.length = read.length;
  std::optional<platform::TypedKey> press;
  switch (read.kind) {
    case CodeStep::Kind::Character:
      press = platform::TypedKeyFor(read.character, layout);
      break;
    case CodeStep::Kind::Key:
      if (const std::optional<platform::Key> key = platform::KeyForName(read.key)) {
        press = platform::TypedKey{*key};
      }
      break;
    case CodeStep::Kind::Wait:
      step.kind = Step::Kind::Wait;
      step.waitMs = read.waitMs;
      return step;
  }
  if (press) {
    step.kind = Step::Kind::Press;
    step.press = *press;
  }
  return step;
}

// The first step of a text of the player's own that the layout in use has no key for, as the
// text spells it; empty when it has keys for all (and for any code of the trainer's own, whose
// keyless characters are simply passed over).
std::string_view FirstMissing(const Code& code, platform::KeyboardLayout layout) {
  if (!code.playersOwn) return {};
  for (std::size_t at = 0; at < code.text.size();) {
    const Step step = StepAt(code, at, layout);
    if (step.kind == Step::Kind::Nothing) return platform::Slice(code.text, at, step.length);
    at += step.length;
  }
  return {};
}

bool HasWait(const Code& code) {
  if (!code.playersOwn) return false;
  for (std::size_t at = 0; at < code.text.size();) {
    const CodeStep read = ReadCodeStep(platform::Slice(code.text, at));
    if (read.kind == CodeStep::Kind::Wait) return true;
    at += read.length;
  }
  return false;
}

// The presses of a code from `at` up to its next wait or its end.
struct Burst {
  std::size_t count = 0;  // presses in `presses`
  std::size_t end = 0;    // where the text goes on after the burst and its wait
  int waitMs = 0;         // the wait it ended at; 0 at the code's end
  // Its first step of a text of the player's own that `layout` has no key for, as FirstMissing.
  std::string_view missing;
};

Burst CollectBurst(const Code& code, std::size_t at, platform::KeyboardLayout layout,
                   std::span<platform::TypedKey> presses) {
  Burst burst;
  while (at < code.text.size()) {
    const Step step = StepAt(code, at, layout);
    if (step.kind == Step::Kind::Nothing && code.playersOwn && burst.missing.empty()) {
      burst.missing = platform::Slice(code.text, at, step.length);
    }
    at += step.length;
    if (step.kind == Step::Kind::Wait) {
      burst.waitMs = step.waitMs;
      break;
    }
    if (step.kind == Step::Kind::Press && burst.count < presses.size()) {
      presses[burst.count++] = step.press;
    }
  }
  burst.end = at;
  return burst;
}

// What became of keys typed at once.
struct AtOnce {
  bool hadKeys = false;  // any step of it has a key
  bool taken = false;    // the system took any of its strokes
  std::array<platform::Key, platform::kMaxDownAtOnce> leftDown{};
  std::size_t leftDownCount = 0;
};

AtOnce PressAtOnce(std::span<const platform::TypedKey> presses,
                   std::span<const platform::HeldModifier> heldModifiers) {
  AtOnce outcome;
  outcome.hadKeys = !presses.empty();
  if (presses.empty() && heldModifiers.empty()) return outcome;
  const platform::PressResult result = platform::PressKeys(presses, heldModifiers);
  outcome.taken = result.anyTaken;
  outcome.leftDown = result.leftDown;
  outcome.leftDownCount = result.leftDownCount;
  return outcome;
}

}  // namespace

void Typist::SetPace(int ms) { paceMs_ = ms < 0 ? 0 : (ms > kMaxPaceMs ? kMaxPaceMs : ms); }

void Typist::Type(Code code, std::uint8_t modifiers) {
  if (busy() || code.text.empty()) return;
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

void Typist::TypeWhenFree(Code code) {
  if (!busy()) {
    Type(code);
  } else if (queued_.text.empty()) {
    queued_ = code;
  }
}

// Starts typing code_, with `heldModifiers` let go of first.
void Typist::Begin(std::span<const platform::HeldModifier> heldModifiers) {
  next_ = 0;
  // The layout is asked for once for keys that go in together, and their keys looked up once;
  // a code of the trainer's own is typed with the program's layout, which costs no asking.
  const platform::KeyboardLayout layout = code_.playersOwn ? platform::LayoutInUse() : 0;
  const bool atOnce = paceMs_ == 0 && !HasWait(code_);
  std::array<platform::TypedKey, kKeysAtOnce> presses;
  Burst burst;
  if (atOnce) {
    burst = CollectBurst(code_, 0, layout, presses);
    codeMissing_ = burst.missing;
  } else {
    codeMissing_ = FirstMissing(code_, layout);
  }
  if (!codeMissing_.empty()) {
    // Nothing of it is typed, so the player's modifiers stay as they are.
    FinishCode(platform::MonotonicMicros());
    return;
  }
  SetAsideInputMethod();
  if (atOnce) {
    const AtOnce outcome = PressAtOnce(std::span(presses.data(), burst.count), heldModifiers);
    codeHasKeys_ = outcome.hadKeys;
    codeTaken_ = outcome.taken;
    for (std::size_t i = 0; i < outcome.leftDownCount; ++i) Release(outcome.leftDown[i]);
    FinishCode(platform::MonotonicMicros());
    return;
  }
  // A paced code, or one with waits, takes a while: the player has long let go by its end, so
  // what is let go of here is not pressed again.
  for (const platform::HeldModifier& held : heldModifiers) platform::KeyUp(held.key);
  phase_ = Phase::WaitingToPress;
  // The gap after the previous code's last key counts like the gap between two keys.
  due_ = lastUp_ && paceMs_ > 0 ? *lastUp_ + MicrosOf(paceMs_) : 0;
}

void Typist::Stop() {
  platform::CancelWake();
  if (phase_ == Phase::Holding) ReleasePress(held_);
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
  missing_ = {};
  onOutcomeChange_ = nullptr;
  onOutcomeChangeContext_ = nullptr;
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
  if (next_ >= code_.text.size()) {
    // The code ended in a wait, now waited out.
    FinishCode(now);
  } else if (paceMs_ == 0) {
    BurstToNextWait();
  } else {
    PressPaced(now);
  }
}

// At pace 0, a code with waits: what comes before the next wait goes out at once.
void Typist::BurstToNextWait() {
  std::array<platform::TypedKey, kKeysAtOnce> presses;
  const Burst burst = CollectBurst(code_, next_, platform::LayoutInUse(), presses);
  next_ = burst.end;
  const AtOnce outcome = PressAtOnce(std::span(presses.data(), burst.count), {});
  codeHasKeys_ = codeHasKeys_ || outcome.hadKeys;
  codeTaken_ = codeTaken_ || outcome.taken;
  for (std::size_t i = 0; i < outcome.leftDownCount; ++i) Release(outcome.leftDown[i]);
  if (burst.waitMs == 0) {
    FinishCode(platform::MonotonicMicros());
    return;
  }
  due_ = platform::MonotonicMicros() + MicrosOf(burst.waitMs);
}

void Typist::PressPaced(std::int64_t now) {
  const Step step = StepAt(code_, next_, platform::LayoutInUse());
  next_ += step.length;
  if (step.kind == Step::Kind::Wait) {
    due_ = now + MicrosOf(step.waitMs);
    return;
  }
  codeHasKeys_ = codeHasKeys_ || step.kind == Step::Kind::Press;
  // The modifiers its character needs go down first, in order; a press the system refused
  // part of the way lets go of what went down.
  const platform::TypedKey& press = step.press;
  std::size_t down = 0;
  if (step.kind == Step::Kind::Press) {
    while (down < press.modifierCount && platform::KeyDown(press.modifiers[down])) ++down;
  }
  if (step.kind != Step::Kind::Press || down < press.modifierCount ||
      !platform::KeyDown(press.key)) {
    // A character without a key, or a press the system refused: the next one waits its gap as
    // if it had been typed.
    while (down > 0) Release(press.modifiers[--down]);
    lastUp_ = now;
    due_ = now + MicrosOf(paceMs_);
    if (next_ >= code_.text.size()) FinishCode(now);
    return;
  }
  codeTaken_ = true;
  held_ = press;
  phase_ = Phase::Holding;
  // Counted from when the system has taken the key, which can be a while after it was sent.
  due_ = platform::MonotonicMicros() + MicrosOf(paceMs_);
}

void Typist::ReleaseHeld() {
  ReleasePress(held_);
  lastUp_ = platform::MonotonicMicros();
  due_ = *lastUp_ + MicrosOf(paceMs_);
  if (next_ >= code_.text.size()) {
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
  if (queued_.text.empty()) return;
  code_ = queued_;
  queued_ = {};
  modifiers_ = 0;
  codeHasKeys_ = false;
  codeTaken_ = false;
  Begin({});
}

// A code the system took nothing of, or one the layout could not type, is worth telling the
// player about; the next code that arrives clears it.
void Typist::NoteCodeOutcome() {
  const bool refused = codeHasKeys_ ? !codeTaken_ : refused_;
  // Told whenever a character is missing, even the same one again: another key may have asked.
  const bool changed = refused != refused_ || !missing_.empty() || !codeMissing_.empty();
  refused_ = refused;
  missing_ = codeMissing_;
  if (changed && onOutcomeChange_) onOutcomeChange_(onOutcomeChangeContext_);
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

void Typist::ReleasePress(const platform::TypedKey& press) {
  Release(press.key);
  for (std::size_t i = press.modifierCount; i-- > 0;) Release(press.modifiers[i]);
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
