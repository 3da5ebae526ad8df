// The receiving end of paced typing on X11, as a game's window would see it: a window that
// stamps every KeyPress and KeyRelease with CLOCK_MONOTONIC the moment Xlib hands it over.
//   pace_receiver_x11   prints "down|up KEY RECEIVED_US SERVER_MS" per key event, KEY being
//                       the letter A-Z or "-" for any other key, SERVER_MS the X server's own
//                       time stamp of the event (milliseconds). Ends with WM_DELETE_WINDOW
//                       or SIGTERM.
// It waits in poll on the connection, so an event is taken as soon as it arrives; the line is
// printed after the stamp, so printing never delays the stamp of the key it belongs to.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <time.h>

#include <cstdio>

namespace {

constexpr char kName[] = "VtPaceReceiverXlib";

double NowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  // In a corner, clear of the trainer's centred window.
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 300, 200, 0,
                          BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, kName);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(display, window);
  XFlush(display);

  for (;;) {
    if (XPending(display) == 0) {
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, -1);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const double received = NowUs();
    if (event.type == KeyPress || event.type == KeyRelease) {
      const KeySym keysym = XLookupKeysym(&event.xkey, 0);
      const char key =
          keysym >= XK_a && keysym <= XK_z ? static_cast<char>('A' + (keysym - XK_a)) : '-';
      std::printf("%s %c %.1f %lu\n", event.type == KeyPress ? "down" : "up", key, received,
                  static_cast<unsigned long>(event.xkey.time));
      std::fflush(stdout);
    } else if (event.type == ClientMessage && event.xclient.format == 32 &&
               static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
      break;
    } else if (event.type == DestroyNotify) {
      break;
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
