// The recording forms' view of a unit's window, through user32.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tests/support/recording_form.h"

namespace testforms::backend {

namespace {
HWND ToHwnd(platform::NativeHandle window) { return reinterpret_cast<HWND>(window); }
}  // namespace

bool Exists(platform::NativeHandle window) { return IsWindow(ToHwnd(window)); }

// IsWindowVisible counts a child as visible only when its parent is: the style bit is its own.
bool ShownByItself(platform::NativeHandle window) {
  return (GetWindowLongW(ToHwnd(window), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Destroy(platform::NativeHandle window) { DestroyWindow(ToHwnd(window)); }

}  // namespace testforms::backend
