// The floor the native trainer is compared with: one plain top-level window of the trainer's
// client size, centred, named and mapped, and an event loop. Nothing else, so that whatever the
// trainer costs beyond this is its own doing rather than Xlib's or the X server's.

#include <X11/Xlib.h>

#include "floor_xlib.h"

namespace {

constexpr unsigned kWidth = 374, kHeight = 159;
constexpr char kName[] = "VtMinimalXlib";

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  Atom deleteWindow;
  const Window window = floor_xlib::CreateCentred(display, kWidth, kHeight, kName, &deleteWindow);
  XMapWindow(display, window);
  return floor_xlib::RunUntilClosed(display, window, deleteWindow);
}
