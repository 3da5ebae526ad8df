#pragma once
// Forms for the runtime tests: the trainer's own units with handlers that record what the
// runtime raises, instead of the trainer's.

#include <cstdint>
#include <vector>

#include "platform/form.h"

namespace testforms {

struct Recorder {
  int created = 0;
  bool createdSawUnits = false, createdSawLabelsShown = false, createdSawWindowHidden = false;
  std::vector<std::int32_t> feedback;  // wParam, lParam pairs
  std::int32_t feedbackResult = 0;
  int voidFeedback = 0;
  std::vector<std::int32_t> doubleClick;  // x, y, modifiers triples
  std::int32_t doubleClickResult = 1;
  int closeQueries = 0;
  int periodic = 0;
  bool closeOnCreated = false;
};

Recorder& recorder();
void ResetRecorder();

// The trainer's units; the key list's feedback gives a result, the credit line's gives none.
const platform::Form& RecordingForm();
// The same, with the Quiltbox timer running every 10 ms; its handler closes the window on the third
// tick.
const platform::Form& TickingForm();

}  // namespace testforms
