#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/backend.h"
#include "platform/keyboard.h"

namespace trainer {

// The longest pace a user may ask for, in milliseconds.
inline constexpr int kMaxPaceMs = 1000;

// A code to type: one of the trainer's own, whose capitals go out as plain letter keys, or a
// text of the player's own (as CheckCodeText accepts it), typed as written: characters in their
// case, with the Shift or AltGr the layout in use wants for them, named keys, and waits.
struct Code {
  constexpr Code() = default;
  // A code by its letters is one of the trainer's own.
  constexpr Code(std::string_view text, bool playersOwn = false)  // NOLINT: implicit on purpose
      : text(text), playersOwn(playersOwn) {}
  constexpr Code(const char* text) : text(text) {}  // NOLINT: implicit on purpose

  std::string_view text;
  bool playersOwn = false;
  friend constexpr bool operator==(const Code&, const Code&) = default;
};

// Types codes into whichever window has the keyboard focus.
//
// At pace 0 a code goes out in one burst, every key pressed and released at once and put into
// the system's input as one block, and a code asked for while another is typed simply follows
// it; a wait in the code splits it into bursts, and it is typed by wake-up calls as a paced code
// is. A text of the player's own with a character the layout in use has no key for is not typed
// at all (missing()): half a code would do something else in the game. At a pace of MS > 0 each key
// is held down at least MS ms and the next goes down at least MS ms after the last came up, so
// games that look at the keyboard once a frame see every key; the keys are driven by wake-up calls
// from the message loop, so the window stays responsive, and a code asked for while one is being
// typed is dropped: codes never interleave.
//
// An input method that would take the letters (Pinyin, composing) is closed for the code and
// opened again once the window has taken the keys: it has had a moment for them and answers from
// its message loop (a window that stays busy gets its input method back after a few seconds).
//
// A key release the system refuses (a secure desktop came to the front mid-code) stays owed and
// is tried again until it goes through, so no key is left down in the game; a code the system
// refused entirely is reported (refused()).
//
// A code asked for by a hotkey with modifiers waits, a little while, for the player to let go
// of them: typed under a held Ctrl, its letters would be shortcuts. Held longer, the modifiers
// are let go of for the code (and, at pace 0, pressed again right after it, in the same block).
class Typist {
 public:
  constexpr Typist() = default;
  Typist(const Typist&) = delete;
  Typist& operator=(const Typist&) = delete;

  void SetPace(int ms);
  int pace() const { return paceMs_; }

  // `modifiers`: the hotkey's modifier bits the player may still hold; 0 for none.
  void Type(Code code, std::uint8_t modifiers = 0);
  // Types `code` now, or, if a code is being typed, once it is done (one code waits at most).
  void TypeWhenFree(Code code);

  // True from a code's asking until its last key is up, unless it went out at once.
  bool busy() const {
    return phase_ == Phase::WaitingForModifiers || phase_ == Phase::WaitingToPress ||
           phase_ == Phase::Holding;
  }

  // Forgets the code in progress and any waiting; a key it holds down is released first, so
  // none is left stuck down in the game, and an input method it closed is opened again.
  void Stop();

  // Stops, and forgets the pace, when the last key came up and any release still owed, as a new
  // typist would.
  void Reset();

  // Whether the system refused every key of the last code that had any: nothing of it arrived.
  bool refused() const { return refused_; }
  // The character (or the named key, in its braces) of the last code asked for that the layout
  // in use has no key for, as the code spells it; empty when it had keys for all.
  std::string_view missing() const { return missing_; }
  // Calls `listener(context)` whenever refused() or missing() changes; null for no one.
  void OnOutcomeChange(platform::WakeCallback listener, void* context) {
    onOutcomeChange_ = listener;
    onOutcomeChangeContext_ = context;
  }

 private:
  enum class Phase : std::uint8_t {
    Idle,
    WaitingForModifiers,
    WaitingToPress,
    Holding,
    GivingBackInputMethod
  };

  // A key and the modifiers its character needs, released together and each refused.
  static constexpr std::size_t kMaxOwed = 2 * platform::kMaxDownAtOnce;

  static void OnWake(void* self);
  void Advance();
  void Begin(std::span<const platform::HeldModifier> heldModifiers);
  void PressNext(std::int64_t now);
  void PressPaced(std::int64_t now);
  void BurstToNextWait();
  void ReleaseHeld();
  void FinishCode(std::int64_t lastUp);
  void ScheduleWake();
  void SetAsideInputMethod();
  void AskToGiveBackInputMethod(std::int64_t now);
  void GiveBackInputMethod();
  void Release(platform::Key key);
  void ReleasePress(const platform::TypedKey& press);
  void PayOwedReleases();
  void NoteCodeOutcome();

  int paceMs_ = 0;
  Phase phase_ = Phase::Idle;
  Code code_;
  Code queued_;  // the code to type once this one is done
  std::uint8_t modifiers_ = 0;
  std::int64_t modifierWaitEnds_ = 0;
  std::size_t next_ = 0;  // where in the code's text the next step starts
  platform::TypedKey held_{};
  std::int64_t due_ = 0;                     // when the current phase may end
  std::optional<std::int64_t> lastUp_;       // when the last paced key came up
  bool inputMethodClosed_ = false;           // closed by this typist, to be opened again
  std::int64_t inputMethodGivenBackBy_ = 0;  // opened again by then, answered or not
  bool focusedWindowAnswered_ = false;       // at the last ask
  // Releases the system refused, to be tried again.
  std::array<platform::Key, kMaxOwed> owed_{};
  std::size_t owedCount_ = 0;
  std::int64_t owedRetryDue_ = 0;
  // Of the code being typed: whether it has keys to send, and whether the system took any.
  bool codeHasKeys_ = false;
  bool codeTaken_ = false;
  std::string_view codeMissing_;
  bool refused_ = false;
  std::string_view missing_;
  platform::WakeCallback onOutcomeChange_ = nullptr;
  void* onOutcomeChangeContext_ = nullptr;
};

}  // namespace trainer
