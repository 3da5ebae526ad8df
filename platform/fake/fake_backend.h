#pragma once
// A backend without a window system, for unit tests: it records what the portable code asks of
// the platform and answers from a few settings the test chooses.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {

// A key event the fake was asked to put into the system's input.
struct KeyEvent {
  std::uint8_t code;
  std::uint16_t scanCode;
  bool keyUp;
  friend constexpr bool operator==(KeyEvent, KeyEvent) = default;
};

}  // namespace platform

namespace platform::fake {

struct HotkeyCall {
  NativeHandle window, receiver;
  HotkeyKey key;
  std::uint8_t modifiers;
};

struct VisibleCall {
  UnitId unit;
  bool visible;
};

struct PendingWake {
  std::int32_t delayMs;
  WakeCallback callback;
  void* context;
  std::int64_t scheduledAt;  // the clock when it was asked for
};

// The input method opened or closed, with how many key events had been sent by then.
struct InputMethodChange {
  bool open;
  std::size_t keyEventsBefore;
  std::int64_t at;
};

struct ShownNotice {
  Notice kind;
  std::string title, text;
};

// The notification icon as the program put it up: the window it belongs to and its menu.
struct ShownIcon {
  UnitId window;
  std::string show, hide, openSettings, quit;
};

struct State {
  // Settings.
  std::set<HotkeyKey> refusedKeys;  // keys whose registration fails, with any modifiers
  // Modifier keys the player holds down, as the system would report them.
  std::vector<HeldModifier> heldModifierKeys;
  // How many more key events the system takes before it refuses every one (a secure desktop
  // comes to the front); none: it takes them all.
  std::optional<std::size_t> keyEventsBeforeRefusal;
  // The keyboard layout: a US one, but for the characters it lacks, and those it types with
  // AltGr (the left Ctrl and the right Alt, as Windows sends it) on the same key.
  std::string layoutLacks;
  std::string altGrCharacters;
  std::set<NamedKey> namedKeysLacking;
  // The focused window does not answer until the clock reaches this (busy, or stalled).
  std::int64_t focusedWindowBusyUntil = 0;
  // The program in front; none: no window has the focus.
  std::optional<ForegroundProgram> foreground;
  bool trainerElevated = false;
  // The settings file: none when missing; `settingsReason` non-empty makes it unreadable.
  std::optional<std::string> settingsText;
  std::string settingsReason;
  std::string settingsPath = "/home/player/.config/vantrope-trainer/vantrope-trainer.ini";
  // Non-empty: the settings file cannot be made, for this reason.
  std::string settingsCreationReason;
  // Whether the system has a notification area, and an editor that opens the settings file.
  bool notificationArea = true;
  bool editorOpens = true;
  // The focused window's input method; unknown by default.
  InputMethodState inputMethod;
  bool otherInstanceRuns = false;  // another process holds the instance token
  bool instanceRefused = false;    // ... and one with more rights, so the token is refused
  std::optional<bool> runningElevated = false;  // what the running instance says of itself
  bool runningEndsWhenAsked = true;             // whether a request to end it is followed
  // The session's claim to replace the running instance: set by a test when another start holds
  // it, and by ClaimReplacement when this one takes it; either keeps it until it ends.
  bool replacementClaimed = false;
  bool holdsReplacement = false;  // ... and this process is the one holding it
  // Records.
  std::vector<HotkeyCall> hotkeyCalls;
  std::vector<KeyEvent> keyEvents;
  std::vector<std::int64_t> keyEventTimes;  // the clock at each key event
  // How many events each injection put into the input as one block, in turn (what the system
  // took of it).
  std::vector<std::size_t> keyBlocks;
  std::vector<VisibleCall> visibleCalls;
  std::set<UnitId> hiddenUnits;  // units not shown now
  std::vector<InputMethodChange> inputMethodChanges;
  std::vector<std::int64_t> focusedWindowAsked;  // the clock at each ask whether it answers
  // The keys this program holds as hotkeys now, by identifier, as the system would know them;
  // and how often the program asked to take a key it held or hand back one it did not.
  std::map<std::int32_t, HotkeyKey> heldHotkeys;
  int redundantHotkeyRequests = 0;
  WakeCallback foregroundWatch = nullptr;
  void* foregroundWatchContext = nullptr;
  std::string captionNote;
  // A label's text and a timer's period as the program last set them; the form's until then.
  std::map<UnitId, std::string> unitTexts;
  std::map<UnitId, std::int32_t> timerPeriods;
  std::vector<ShownNotice> notices;
  std::optional<ShownIcon> icon;
  int closeRequests = 0;                 // asks to close a window as its close button does
  std::vector<std::string> editedFiles;  // the files opened in the editor, in turn
  int instanceClaims = 0;
  int showRequests = 0;           // asks to the running instance to show itself
  int replaceRequests = 0;        // asks to the running instance to end for this one
  std::int32_t nextHotkeyId = 0;  // 0: start from the runtime's first identifier
  const Form* loaded = nullptr;
  // The clock, which moves only when a test moves it, or by a little on each YieldBriefly.
  std::int64_t nowMicros = 1'000'000;
  std::optional<PendingWake> wake;
  // How long the system takes to take in each key event, in turn, cycling; none by default.
  std::vector<std::int64_t> injectionDelays;
  // The command launched beside the program: how its start fares and why not, and its exit
  // status once it has ended (none: it runs on).
  CommandStart commandStart = CommandStart::Started;
  std::string commandRefusal = "No such file or directory";
  std::optional<int> commandExitStatus;
  // Records: the command as started (none: no command), and whether a start waited for it.
  std::optional<std::vector<std::string>> startedCommand;
  bool waitedForCommand = false;
};

State& state();
void Reset();

// Runs the pending wake-up call with the clock at its due time plus `offsetMicros` (negative:
// the timer fires early). Returns false when none is pending.
bool FireWake(std::int64_t offsetMicros = 0);

// Puts a program with these names in front (none: no window has the focus) and tells the
// watcher, as the system would.
void MoveFocusTo(std::initializer_list<std::string_view> names, bool elevated = false);
void MoveFocusTo(const ForegroundProgram& program);
void MoveFocusToNothing();

// Uses the notification icon as a user would: a click (ShowOrHide) or an entry of its menu. False
// when there is no icon.
bool UseIcon(IconCommand command);

// A unit's handle in this backend: distinct, non-zero, derived from its id.
constexpr NativeHandle HandleOf(UnitId unit) { return 0x1000 + static_cast<NativeHandle>(unit); }

}  // namespace platform::fake
