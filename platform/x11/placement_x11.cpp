#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geometry.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

// How long a start waits for the window manager to say how big its frame will be. Window
// managers answer within a few milliseconds; one that does not is caught by the check after
// mapping instead, so the wait never holds the window back for long.
constexpr std::chrono::milliseconds kFrameExtentsWait{200};

struct MonitorsFree {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

// Monitors as RandR 1.5 lists them, which includes the ones a user marks out within one output;
// none before that version, or without the extension.
std::vector<ScreenArea> ReadMonitors(Display* d, Window root) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(d, &eventBase, &errorBase) || !XRRQueryVersion(d, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5)) {
    return {};
  }
  int count = 0;
  const std::unique_ptr<XRRMonitorInfo, MonitorsFree> info{XRRGetMonitors(d, root, True, &count)};
  std::vector<ScreenArea> monitors;
  for (int i = 0; info && i < count; ++i) {
    const XRRMonitorInfo& m = info.get()[i];
    monitors.push_back({m.x, m.y, m.width, m.height, m.primary != 0});
  }
  return monitors;
}

// The pointer's place on the root window; off every monitor when it is on another screen.
ScreenPoint PointerOn(Display* d, Window root) {
  Window pointerRoot = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(d, root, &pointerRoot, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
    return {-1, -1};
  }
  return {rootX, rootY};
}

std::optional<std::vector<long>> ReadLongs(Display* d, Window window, Atom property, Atom type,
                                           long most) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, property, 0, most, False, type, &actualType, &format, &count,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  const XMemory<unsigned char> owned{data};
  if (!data || actualType != type || format != 32) return std::nullopt;
  // Xlib hands 32-bit items over as longs, whatever the size of a long.
  const auto* items = reinterpret_cast<const long*>(data);
  return std::vector<long>(items, items + count);
}

// True when a window manager runs and lists the feature as one it supports. A manager that has
// gone leaves its list behind, so its check window must still be there and name itself.
bool WindowManagerSupports(Display* d, Window root, Atom feature) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const auto manager = ReadLongs(d, root, check, XA_WINDOW, 1);
  if (!manager || manager->empty()) return false;
  const auto managerWindow = static_cast<Window>((*manager)[0]);
  std::optional<std::vector<long>> itself;
  {
    ErrorTrap trap(d);
    itself = ReadLongs(d, managerWindow, check, XA_WINDOW, 1);
    if (trap.Failed()) return false;
  }
  if (!itself || itself->empty() || static_cast<Window>((*itself)[0]) != managerWindow) {
    return false;
  }
  const auto supported = ReadLongs(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 1024);
  if (!supported) return false;
  for (const long atom : *supported) {
    if (static_cast<Atom>(atom) == feature) return true;
  }
  return false;
}

// Waits for a change of the window's `property`, leaving every other event queued.
bool AwaitPropertyChange(Display* d, Window window, Atom property) {
  const auto deadline = std::chrono::steady_clock::now() + kFrameExtentsWait;
  for (;;) {
    XEvent event;
    // Reads what the server has sent so far; other windows' events and other kinds stay queued.
    while (XCheckTypedWindowEvent(d, window, PropertyNotify, &event)) {
      if (event.xproperty.atom == property) return true;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

ScreenArea NewWindowMonitor(Display* d, int screen) {
  const Window root = RootWindow(d, screen);
  const ScreenArea whole{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen), false};
  const std::vector<ScreenArea> monitors = ReadMonitors(d, root);
  const ScreenPoint pointer = PointerDecidesMonitor(monitors) ? PointerOn(d, root) : ScreenPoint{};
  return MonitorForNewWindow(monitors, pointer, whole);
}

std::optional<FrameExtents> ReadFrameExtents(Display* d, Window window) {
  const auto sides =
      ReadLongs(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4);
  if (!sides || sides->size() != 4) return std::nullopt;
  const auto& s = *sides;
  return FrameExtents{static_cast<int>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]),
                      static_cast<int>(s[3])};
}

FrameExtents AwaitFrameExtents(Display* d, Window window, Window root, long eventMask) {
  const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  if (!WindowManagerSupports(d, root, request)) return {};
  // The answer is a property change, which the window hears of only while it waits for one.
  XSelectInput(d, window, eventMask | PropertyChangeMask);
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = window;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  XFlush(d);
  AwaitPropertyChange(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False));
  XSelectInput(d, window, eventMask);
  return ReadFrameExtents(d, window).value_or(FrameExtents{});
}

ScreenPoint RootOrigin(Display* d, Window window, Window root) {
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
  return {x, y};
}

}  // namespace platform::x11
