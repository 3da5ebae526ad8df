// The window every native floor is made of, written once so that the floors differ only in what
// they add to it. Both halves are plain Xlib calls in the order the floors have always made
// them: what the server sees from a floor does not change by its being shared.

#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace floor_xlib {

// A top-level window of the trainer's client size, centred on the default screen, named, and
// closable from the window manager; left unmapped, so a floor can give it a face first.
inline Window CreateCentred(Display* display, unsigned width, unsigned height, const char* name,
                            Atom* deleteWindow) {
  const int screen = DefaultScreen(display);
  const int x = (DisplayWidth(display, screen) - static_cast<int>(width)) / 2;
  const int y = (DisplayHeight(display, screen) - static_cast<int>(height)) / 2;
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, name);
  *deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, deleteWindow, 1);
  XSelectInput(display, window, StructureNotifyMask);
  return window;
}

// Waits until the window manager asks the window to close or the window goes, then lets go of
// the window and the display. Returns the floor's exit status.
inline int RunUntilClosed(Display* display, Window window, Atom deleteWindow) {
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

}  // namespace floor_xlib
