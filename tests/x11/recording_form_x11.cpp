// The recording forms' view of a unit's window, through the runtime's own connection.

#include <X11/Xlib.h>

#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"

namespace testforms::backend {

namespace {
int MapState(platform::NativeHandle window) {
  XWindowAttributes a;
  if (!window || !XGetWindowAttributes(platform::x11::CurrentDisplay(), window, &a)) return -1;
  return a.map_state;
}
}  // namespace

bool Exists(platform::NativeHandle window) { return MapState(window) >= 0; }

// A mapped child of an unmapped window is "unviewable": mapped, but not on the screen yet.
bool ShownByItself(platform::NativeHandle window) {
  const int state = MapState(window);
  return state == IsViewable || state == IsUnviewable;
}

void Destroy(platform::NativeHandle window) {
  XDestroyWindow(platform::x11::CurrentDisplay(), static_cast<Window>(window));
}

}  // namespace testforms::backend
