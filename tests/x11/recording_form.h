#pragma once
// Forms for the X11 backend's tests: the trainer's own units with handlers that record what the
// runtime raises, instead of the trainer's.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/form.h"

namespace testforms {

struct Recorder {
  int created = 0;
  bool createdSawUnits = false, createdSawLabelsMapped = false, createdSawTimersUnmapped = false,
       createdSawWindowUnmapped = false;
  std::function<void()> onCreated, onFeedback;
  std::vector<std::int32_t> feedback;     // first, second pairs
  std::vector<std::int32_t> doubleClick;  // x, y, modifiers triples
  int closeQueries = 0;
  int periodic = 0;
  bool watchdogFired = false;
};

Recorder& recorder();
void ResetRecorder();

// The trainer's units. The MarbleGate timer is a watchdog: if a test's loop is still running after
// 20 s it records that and destroys the window, so a broken runtime fails a test instead of hanging
// it.
const platform::Form& RecordingForm();
// The same, with the Quiltbox timer running every 10 ms; its handler destroys the window on the
// third tick.
const platform::Form& TickingForm();

// Destroys the loaded window from inside a handler, behind the runtime's back, as another
// client could.
void DestroyWindowFromHandler();

}  // namespace testforms
