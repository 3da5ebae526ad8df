#pragma once

#include <span>

namespace platform {

// The display scale the form is drawn for: 96 dots per inch is 100 %.
inline constexpr int kBaseDpi = 96;

// `value` (pixels at 96 DPI) at `dpi`, rounded to the nearest pixel, halves away from zero, as
// the system's MulDiv rounds.
constexpr int ScaleForDpi(int value, int dpi) {
  // In floating point: the product of two ints may not fit in one, and a 64-bit division costs
  // the 32-bit program a library routine. The product is exact in a double, and a quotient that
  // is not a half lies at least 1/96 from one, so rounding it cannot tip the wrong way.
  const double scaled = static_cast<double>(value) * dpi / kBaseDpi;
  return static_cast<int>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

// A unit's place and size relative to its window's client area.
struct UnitBox {
  int left = 0, top = 0, width = 0, height = 0;
  friend constexpr bool operator==(const UnitBox&, const UnitBox&) = default;
};

// A box at `dpi`: its edges are scaled, not its size, so boxes that meet at 96 DPI still meet
// and a box keeps to its window's edge.
constexpr UnitBox ScaleBoxForDpi(const UnitBox& box, int dpi) {
  const int left = ScaleForDpi(box.left, dpi), top = ScaleForDpi(box.top, dpi);
  return {left, top, ScaleForDpi(box.left + box.width, dpi) - left,
          ScaleForDpi(box.top + box.height, dpi) - top};
}

// Where a window of `size` starts so it sits centred on a screen of `screen`; integer division,
// towards zero, as the system's own centring does.
constexpr int CentredOrigin(int screen, int size) { return (screen - size) / 2; }

// A rectangle of the desktop in screen coordinates: a monitor, or the whole screen.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool primary = false;

  constexpr bool Holds(int px, int py) const {
    return px >= x && py >= y && px - x < width && py - y < height;
  }
};

// How far a window manager's frame reaches beyond the window's own area on each side.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
  friend constexpr bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

struct ScreenPoint {
  int x = 0, y = 0;
  friend constexpr bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The monitor a new window goes on, as the system places one: the primary monitor; when none is
// marked primary, the one that holds the pointer; else the first; with none known, the screen.
constexpr ScreenArea MonitorForNewWindow(std::span<const ScreenArea> monitors, ScreenPoint pointer,
                                         const ScreenArea& screen) {
  for (const ScreenArea& monitor : monitors) {
    if (monitor.primary) return monitor;
  }
  for (const ScreenArea& monitor : monitors) {
    if (monitor.Holds(pointer.x, pointer.y)) return monitor;
  }
  return monitors.empty() ? screen : monitors.front();
}

// Whether the pointer's place can change what MonitorForNewWindow chooses: only between several
// monitors none of which is primary. Asking where it is costs a round trip to the X server.
constexpr bool PointerDecidesMonitor(std::span<const ScreenArea> monitors) {
  for (const ScreenArea& monitor : monitors) {
    if (monitor.primary) return false;
  }
  return monitors.size() > 1;
}

// Where a window's own area of `width` x `height` goes so that the window with its frame, the
// outer rectangle, sits centred on `area`.
constexpr ScreenPoint CentredWithFrame(const ScreenArea& area, int width, int height,
                                       const FrameExtents& frame) {
  const int outerWidth = frame.left + width + frame.right;
  const int outerHeight = frame.top + height + frame.bottom;
  return {area.x + CentredOrigin(area.width, outerWidth) + frame.left,
          area.y + CentredOrigin(area.height, outerHeight) + frame.top};
}

}  // namespace platform
