#include <climits>

#include "platform/pointer.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {
long long Area(const RECT& r) {
  return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}
}  // namespace

NativeHandle WindowUnderCursor() {
  POINT point;
  if (!GetCursorPos(&point)) return 0;
  HWND best = WindowFromPoint(point);
  if (!best) return 0;
  const HWND parent = GetParent(best);
  if (!parent) return reinterpret_cast<NativeHandle>(best);
  RECT rect;
  long long bestArea = GetWindowRect(best, &rect) ? Area(rect) : LLONG_MAX;
  // WindowFromPoint can return a large sibling that overlaps a smaller one lower in the
  // z-order; the smallest visible sibling holding the point is the innermost target.
  for (HWND w = GetWindow(best, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetParent(w) != parent || !IsWindowVisible(w)) continue;
    if (!GetWindowRect(w, &rect) || !PtInRect(&rect, point)) continue;
    if (Area(rect) < bestArea) {
      bestArea = Area(rect);
      best = w;
    }
  }
  return reinterpret_cast<NativeHandle>(best);
}

}  // namespace platform
