#pragma once
// The trainer's one window as a form: the window, three labels and two timers.

#include "platform/form.h"

namespace app {

// Units in form order; the order is also their stacking, first on top.
enum : platform::UnitId {
  TrainerWindow = 0,
  标签3 = 1,  // the note on the keys, right
  标签2 = 2,  // the credit line, middle
  标签1 = 3,  // the key list, left; only its uncovered strip takes double-clicks
  时钟2 = 4,
  时钟1 = 5,
};

extern const platform::Form trainerWindow;

}  // namespace app
