#pragma once
// The trainer's one window as a form: the window, three labels and two timers.

#include "platform/form.h"

namespace app {

// Units in form order; the order is also their stacking, first on top. The form keeps each
// unit's original name (标签1 and so on) in its UnitDef.
enum : platform::UnitId {
  TrainerWindow = 0,
  Note = 1,             // 标签3: the note on the keys, right
  CreditLine = 2,       // 标签2: the credit line, middle
  KeyList = 3,          // 标签1: the key list, left; only its uncovered strip takes double-clicks
  MarbleGateTimer = 4,  // 时钟2: types MARBLEGATEWHISTLES when it runs
  QuiltboxTimer = 5,    // 时钟1: types QUILTBOX when it runs
};

extern const platform::Form trainerWindow;

}  // namespace app
