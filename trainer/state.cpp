#include "trainer/state.h"

namespace trainer {

namespace {
// At namespace scope: a function's static would bring the C++ library's guard (and with it its
// exception machinery) into the executable.
constinit State theState;
}  // namespace

State& TheState() { return theState; }

void ResetState() {
  theState.hotkeyIds.fill(0);
  theState.visibility = Visibility::NeverToggled;
  theState.units = {};
  theState.typist.Reset();
  theState.game = {};
}

}  // namespace trainer
