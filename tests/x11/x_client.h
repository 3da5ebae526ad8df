#pragma once
// A second X client for the backend's tests: what another program on the display sees of the
// runtime's windows, and the input a user would give through XTest.

// clang-format off
// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/form.h"

// The tests talk to a real X server; without one there is nothing to test against.
#define VT_REQUIRE_DISPLAY()                                                      \
  do {                                                                            \
    const char* display = std::getenv("DISPLAY");                                 \
    if (!display || !*display) GTEST_SKIP() << "DISPLAY is not set: no X server"; \
  } while (0)

namespace xclient {

struct Point {
  int x, y;
};

class Client {
 public:
  Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  Display* get() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }
  Window root() const { return DefaultRootWindow(display_); }

  // Waits until the server has handled everything this client sent.
  void Sync() const { XSync(display_, False); }

  // Key input through XTest, by keysym, as the keyboard would give it.
  void Key(KeySym keysym, bool down) const;
  void Tap(KeySym keysym) const;
  void TapHolding(KeySym modifier, KeySym keysym) const;
  // Keycode input for keys the keymap does not name by keysym.
  void KeyCodeTap(KeyCode keycode) const;

  // Left clicks at a root position; delayMs holds the press back in the server.
  void Click(Point root, unsigned long delayMs = 0) const;

  // Whether a lock modifier (LockMask, the Num Lock bit) is on; Toggle presses its key.
  bool Locked(unsigned mask) const;

  bool Exists(Window window) const;
  int MapState(Window window) const;  // -1 for a window that does not exist
  Point RootOrigin(Window window) const;
  Point Size(Window window) const;
  std::vector<Window> Children(Window window) const;  // bottom to top

  std::string TextProperty(Window window, const char* name, const char* type) const;
  // 32-bit items, as stored (Xlib hands them over sign-extended into longs).
  std::vector<std::uint32_t> CardinalProperty(Window window, const char* name,
                                              const char* type) const;

  // The colour of a pixel of an image taken from this display.
  platform::Rgb PixelAt(XImage* image, int x, int y) const;

 private:
  Display* display_;
};

}  // namespace xclient
