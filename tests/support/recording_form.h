#pragma once
// Forms for the runtime tests of every backend: the trainer's own units with handlers that
// record what the runtime raises, instead of the trainer's.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backend.h"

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

// What each backend's test support provides (tests/win32/, tests/x11/), for a unit's window.
namespace backend {
bool Exists(platform::NativeHandle window);
// By the window's own flag: a shown child of a hidden window counts as shown.
bool ShownByItself(platform::NativeHandle window);
void Destroy(platform::NativeHandle window);
}  // namespace backend

}  // namespace testforms
