#pragma once
// Forms for the runtime tests of every backend: the trainer's own units with handlers that
// record what the runtime raises, instead of the trainer's; and what each backend's test support
// gives those tests of the window system.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"
#include "platform/geometry.h"

namespace testforms {

struct Recorder {
  // What the created event saw of the units the runtime had built by then.
  int created = 0;
  bool createdSawUnits = false, createdSawLabelsShown = false, createdSawTimersHidden = false,
       createdSawWindowHidden = false;
  std::function<void()> onCreated, onFeedback;  // run after recording, if set
  std::vector<std::int32_t> feedback;           // first, second pairs (the key list's)
  platform::EventResult feedbackResult;         // what the key list's feedback handler gives
  int creditLineFeedback = 0;                   // the credit line's, whose handler gives nothing
  std::vector<std::int32_t> doubleClick;        // x, y, modifiers triples
  platform::EventResult doubleClickResult;
  int closeQueries = 0;
  int periodic = 0;
  bool watchdogFired = false;
};

Recorder& recorder();
void ResetRecorder();

// The trainer's units. The MarbleGate timer is a watchdog: if a test's loop is still running
// after 20 s it records that and destroys the window, so a broken runtime fails a test instead
// of hanging it.
const platform::Form& RecordingForm();
// The same, with the Quiltbox timer running every 10 ms; its handler destroys the window on the
// third tick.
const platform::Form& TickingForm();

// Destroys the loaded window from inside a handler, behind the runtime's back, as another
// program could.
void DestroyWindowFromHandler();

// What each backend's test support provides (tests/win32/recording_form_win32.cpp,
// tests/x11/recording_form_x11.cpp): the system's view of a unit's window, and what a user or
// another program does to it. Handles are the runtime's (platform::UnitHandle); 0 is none.
namespace backend {

// ---- What the system tells of a window ----

bool Exists(platform::NativeHandle window);
// By the window's own flag: a shown child of a hidden window counts as shown.
bool ShownByItself(platform::NativeHandle window);
// On the screen: shown, and so is every window it lies in.
bool OnScreen(platform::NativeHandle window);
// The size of the window's client area, where its units lie.
platform::ScreenPoint ClientSize(platform::NativeHandle window);
// A unit's box, relative to the client area of the window it lies in.
platform::UnitBox PlaceOf(platform::NativeHandle unit);
// A label's pixels as it draws itself, 0x00RRGGBB from the top row; empty when it cannot be read.
std::vector<std::uint32_t> Drawn(platform::NativeHandle label);
// The units a window holds, from the top of its stack down.
std::vector<platform::NativeHandle> UnitsTopDown(platform::NativeHandle window);
// The shown unit a point of the window's client area belongs to; 0 for the window itself.
platform::NativeHandle UnitAt(platform::NativeHandle window, platform::ScreenPoint client);

// ---- What others do to it ----

void Destroy(platform::NativeHandle window);
// Asks the window to close, as its close button, Alt+F4 or a session's end does.
void RequestClose(platform::NativeHandle window);
// Esc, pressed with `modifiers` (platform::kModifierCtrl and the rest) held while the window has
// the keyboard, and delivered first to `at`: the window or one of its units.
void PressEscape(platform::NativeHandle at, std::int32_t modifiers);
// A double click on a label as the window system reports one, at (x, y) in the label's own
// coordinates with `modifiers` held, the presses that make it taken as given (Click goes through
// the system's own judgement).
void DoubleClick(platform::NativeHandle label, int x, int y, std::int32_t modifiers);
// A real left click of the pointer at a point of the window's client area, `delayMs` after
// whatever input came before it: the window system decides which unit it reaches and whether
// it makes a double click.
void Click(platform::NativeHandle window, platform::ScreenPoint client, int delayMs = 0);
// A label's feedback event, raised as the hotkey service raises it; the handler's answer.
std::int32_t RaiseFeedback(platform::NativeHandle label, std::int32_t first, std::int32_t second);
// Lets the runtime handle everything the input above queued for it, then returns; keys held
// for it are let go.
void HandlePending();

// ---- Around each runtime test ----

// Whether the window system is there to test against.
bool Available();
// Leaves nothing of the test behind for the next one: its window, its queued input, held keys.
void EndTest(platform::NativeHandle window);

}  // namespace backend

}  // namespace testforms
