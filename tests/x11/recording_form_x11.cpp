// The runtime tests' view of the X server: what the server says of a unit's window, asked on the
// runtime's own connection so that it answers after the runtime's requests, and the input and
// requests of another client, as a user's keyboard and pointer or a window manager give them.

#include "tests/x11/x_client.h"
// After x_client.h, which brings GoogleTest in before Xlib.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "platform/x11/x11.h"
#include "tests/support/recording_form.h"

namespace testforms::backend {

namespace {

Display* Runtime() { return platform::x11::CurrentDisplay(); }

XWindowAttributes Attributes(platform::NativeHandle window, bool& found) {
  XWindowAttributes a{};
  found = window && Runtime() && XGetWindowAttributes(Runtime(), window, &a);
  return a;
}

int MapState(platform::NativeHandle window) {
  bool found = false;
  const XWindowAttributes a = Attributes(window, found);
  return found ? a.map_state : -1;
}

Window ParentOf(Window window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(Runtime(), window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}

// The other client: opened once, for as long as the tests run.
const xclient::Client& Other() {
  static const xclient::Client client;
  return client;
}

// The server's time for synthetic presses: far apart from one call to the next, so that no two
// calls' presses make a double click together.
Time nextPressTime = 100000;

unsigned StateOf(std::int32_t modifiers) {
  unsigned state = 0;
  if (modifiers & platform::kModifierCtrl) state |= ControlMask;
  if (modifiers & platform::kModifierShift) state |= ShiftMask;
  if (modifiers & platform::kModifierAlt) state |= Mod1Mask;
  return state;
}

std::vector<KeySym> KeysOf(std::int32_t modifiers) {
  std::vector<KeySym> keys;
  if (modifiers & platform::kModifierCtrl) keys.push_back(XK_Control_L);
  if (modifiers & platform::kModifierShift) keys.push_back(XK_Shift_L);
  if (modifiers & platform::kModifierAlt) keys.push_back(XK_Alt_L);
  return keys;
}

}  // namespace

bool Exists(platform::NativeHandle window) { return MapState(window) >= 0; }

// A mapped child of an unmapped window is "unviewable": mapped, but not on the screen yet.
bool ShownByItself(platform::NativeHandle window) {
  const int state = MapState(window);
  return state == IsViewable || state == IsUnviewable;
}

bool OnScreen(platform::NativeHandle window) { return MapState(window) == IsViewable; }

platform::ScreenPoint ClientSize(platform::NativeHandle window) {
  bool found = false;
  const XWindowAttributes a = Attributes(window, found);
  return {a.width, a.height};
}

platform::UnitBox PlaceOf(platform::NativeHandle unit) {
  bool found = false;
  const XWindowAttributes a = Attributes(unit, found);
  int x = 0, y = 0;
  Window child;
  if (found) {
    XTranslateCoordinates(Runtime(), unit, ParentOf(unit), 0, 0, &x, &y, &child);
  }
  return {x, y, a.width, a.height};
}

std::vector<std::uint32_t> Drawn(platform::NativeHandle label) {
  // What the runtime asked of the server is done before another client looks.
  XSync(Runtime(), False);
  bool found = false;
  const XWindowAttributes attributes = Attributes(label, found);
  if (!found) return {};
  XImage* image = XGetImage(Other().get(), label, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const platform::Rgb c = Other().PixelAt(image, x, y);
      pixels.push_back(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
    }
  }
  XDestroyImage(image);
  return pixels;
}

std::vector<platform::NativeHandle> UnitsTopDown(platform::NativeHandle window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<platform::NativeHandle> units;
  if (XQueryTree(Runtime(), window, &root, &parent, &children, &count)) {
    // The server lists them bottom to top.
    for (unsigned i = count; i > 0; --i) units.push_back(children[i - 1]);
    if (children) XFree(children);
  }
  return units;
}

platform::NativeHandle UnitAt(platform::NativeHandle window, platform::ScreenPoint client) {
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(Runtime(), window, window, client.x, client.y, &x, &y, &child);
  return child;
}

void Destroy(platform::NativeHandle window) {
  XDestroyWindow(Runtime(), static_cast<Window>(window));
}

void RequestClose(platform::NativeHandle window) {
  Display* d = Other().get();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  Other().Sync();
}

// The focus goes to a top-level window; a key reaches one of its units by the pointer over it,
// and goes on up to the window.
void PressEscape(platform::NativeHandle at, std::int32_t modifiers) {
  Window top = at;
  for (Window parent = ParentOf(top); parent && parent != Other().root(); parent = ParentOf(top)) {
    top = parent;
  }
  XSetInputFocus(Other().get(), top, RevertToPointerRoot, CurrentTime);
  if (top != at) {
    const xclient::Point origin = Other().RootOrigin(at);
    XTestFakeMotionEvent(Other().get(), DefaultScreen(Other().get()), origin.x + 2, origin.y + 2,
                         CurrentTime);
  }
  const std::vector<KeySym> held = KeysOf(modifiers);
  for (const KeySym key : held) Other().Key(key, true);
  Other().Tap(XK_Escape);
  for (const KeySym key : held) Other().Key(key, false);
  Other().Sync();
}

void DoubleClick(platform::NativeHandle label, int x, int y, std::int32_t modifiers) {
  // Two presses at the same place and time: how X tells of a double click. The modifiers are
  // held for the second, which makes it.
  for (int press = 0; press < 2; ++press) {
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.window = label;
    e.xbutton.root = Other().root();
    e.xbutton.time = nextPressTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = press == 1 ? StateOf(modifiers) : 0;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(Other().get(), label, False, ButtonPressMask, &e);
  }
  nextPressTime += 100000;
  Other().Sync();
}

void Click(platform::NativeHandle window, platform::ScreenPoint client, int delayMs) {
  const xclient::Point origin = Other().RootOrigin(window);
  Other().Click({origin.x + client.x, origin.y + client.y}, static_cast<unsigned long>(delayMs));
}

std::int32_t RaiseFeedback(platform::NativeHandle label, std::int32_t first, std::int32_t second) {
  return platform::x11::SendFeedback(label, first, second);
}

void HandlePending() {
  Other().Sync();
  platform::x11::PumpEvents();
}

bool Available() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// The runtime's end destroys what is left of the window; the keys were let go as they were
// pressed.
void EndTest(platform::NativeHandle) {}

}  // namespace testforms::backend
