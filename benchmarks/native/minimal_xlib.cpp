// The floor the native trainer is compared with: one plain top-level window of the trainer's
// client size, centred, named and mapped, and an event loop. Nothing else, so that whatever the
// trainer costs beyond this is its own doing rather than Xlib's or the X server's.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr unsigned kWidth = 374, kHeight = 159;
constexpr char kName[] = "VtMinimalXlib";

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const int x = (DisplayWidth(display, screen) - static_cast<int>(kWidth)) / 2;
  const int y = (DisplayHeight(display, screen) - static_cast<int>(kHeight)) / 2;
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), x, y, kWidth, kHeight, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, kName);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.format == 32 &&
        static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
      break;
    }
    if (event.type == DestroyNotify) break;
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
