/*
 * Drives the tests' own connection to the X server, sending XTest input and reading back window
 * geometry, properties and pixels. Tap, TapHolding, KeyCodeTap and Click end with a Sync, so the
 * server has processed their events on return, while Key alone only queues one. The runtime is
 * another client, so its reaction may still come later. The calls need an open display: a test
 * checks the object as a bool first.
 */
#include "tests/x11/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace xclient {

namespace {

// Widens one colour field to 0-255. With mask 0xF800, shift ends at 11 and max is 31, so a field
// of 16 gives 16 * 255 / 31 = 131; an 8-bit field keeps its value.
int Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

Client::Client() : display_(nullptr) {
  const char* name = std::getenv("DISPLAY");
  // No display name leaves the object false at once, without the ten seconds of retries.
  if (!name || !*name) return;
  // A server with no clients left resets itself, and refuses connections meanwhile: the
  // previous test's may just have gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(display_ = XOpenDisplay(nullptr)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Client::~Client() {
  if (display_) XCloseDisplay(display_);
}

// The keysym picks a key, not a shift level: XK_A and XK_a press the same one.
void Client::Key(KeySym keysym, bool down) const {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down, CurrentTime);
}

void Client::Tap(KeySym keysym) const {
  Key(keysym, true);
  Key(keysym, false);
  Sync();
}

void Client::TapHolding(KeySym modifier, KeySym keysym) const {
  // The modifier goes down first and up last, so that both events of the key carry it.
  Key(modifier, true);
  Key(keysym, true);
  Key(keysym, false);
  Key(modifier, false);
  Sync();
}

void Client::KeyCodeTap(KeyCode keycode) const {
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  Sync();
}

void Client::Click(Point root, unsigned long delayMs) const {
  // Button events land wherever the pointer is, so it moves first. CurrentTime is 0, which XTest
  // takes as no delay.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root.x, root.y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, delayMs);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  Sync();
}

bool Client::Locked(unsigned mask) const {
  XkbStateRec state{};
  XkbGetState(display_, XkbUseCoreKbd, &state);
  return (state.locked_mods & mask) != 0;
}

// An unmapped window exists too: its map state is IsUnmapped, which is 0.
bool Client::Exists(Window window) const { return MapState(window) >= 0; }

int Client::MapState(Window window) const {
  XWindowAttributes a;
  if (!window || !XGetWindowAttributes(display_, window, &a)) return -1;
  return a.map_state;
}

Point Client::RootOrigin(Window window) const {
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
  return {x, y};
}

Point Client::Size(Window window) const {
  Window rootWindow;
  int x, y;
  unsigned w = 0, h = 0, border, depth;
  XGetGeometry(display_, window, &rootWindow, &x, &y, &w, &h, &border, &depth);
  return {static_cast<int>(w), static_cast<int>(h)};
}

std::vector<Window> Client::Children(Window window) const {
  Window rootWindow, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display_, window, &rootWindow, &parent, &children, &count)) {
    result.assign(children, children + count);
    if (children) XFree(children);
  }
  return result;
}

std::string Client::TextProperty(Window window, const char* name, const char* type) const {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string text;
  // The length counts 32-bit units, so at most 16384 bytes are read. A property of another type
  // returns no items and ends as an empty text.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 4096, False,
                         XInternAtom(display_, type, False), &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

std::vector<std::uint32_t> Client::CardinalProperty(Window window, const char* name,
                                                    const char* type) const {
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<std::uint32_t> values;
  // Up to 4 Mi items: a window icon with a 256 x 256 size holds more than 64 Ki.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 22, False,
                         XInternAtom(display_, type, False), &actual, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (format == 32) {
      // Format 32 arrives as an array of long, whatever the size of long. Where that is 64 bits,
      // the cast drops the upper half: 0xFFFFFFFFFF000000 becomes 0xFF000000.
      const auto* items = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i)
        values.push_back(static_cast<std::uint32_t>(items[i]));
    }
    XFree(data);
  }
  return values;
}

platform::Rgb Client::PixelAt(XImage* image, int x, int y) const {
  const unsigned long pixel = XGetPixel(image, x, y);
  // The masks are the default visual's, so the image must come from a window that uses it.
  Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
  return platform::Rgb{static_cast<std::uint8_t>(Channel(pixel, visual->red_mask)),
                       static_cast<std::uint8_t>(Channel(pixel, visual->green_mask)),
                       static_cast<std::uint8_t>(Channel(pixel, visual->blue_mask))};
}

}  // namespace xclient
