#include "trainer/state.h"

#include <type_traits>

namespace trainer {

// Nothing of the state may run when the process's statics are torn down: the system's input, its
// timers and its windows may be gone by then. A key a paced code holds down is let go by the
// program's exit routine, while the runtime still runs (Typist::Stop).
static_assert(std::is_trivially_destructible_v<State>);

namespace {
// At namespace scope: a function's static would bring the C++ library's guard (and with it its
// exception machinery) into the executable.
constinit State theState;
}  // namespace

State& TheState() { return theState; }

void Configure(const Settings& settings) {
  theState.typist.SetPace(settings.paceMs);
  NameGame(settings.game);
  theState.bindings = settings.bindings;
  for (std::size_t i = 0; i < settings.repeatCount && i < kMaxRepeats; ++i) {
    theState.timerSlots[i] = settings.repeats[i].slot;
  }
  theState.language = settings.language;
}

void ResetState() {
  // Field by field: the typist is not copied, only reset.
  const State fresh;
  theState.bindings = fresh.bindings;
  theState.keys = fresh.keys;
  theState.keyCount = fresh.keyCount;
  theState.timerSlots = fresh.timerSlots;
  theState.language = fresh.language;
  theState.refusedNames = fresh.refusedNames;
  theState.refusedSize = fresh.refusedSize;
  theState.units = fresh.units;
  theState.typist.Reset();
  theState.game = fresh.game;
}

}  // namespace trainer
