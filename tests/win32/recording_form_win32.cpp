// The runtime tests' view of user32: what it says of a unit's window, and the messages and input
// the system, a user or another program give it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/win32.h"
#include "tests/support/recording_form.h"
#include "tests/win32/render.h"

namespace testforms::backend {

namespace {

HWND ToHwnd(platform::NativeHandle window) { return reinterpret_cast<HWND>(window); }

// Key state as GetKeyState will read it on this thread: the modifiers held, nothing else.
void HoldModifiers(std::int32_t modifiers) {
  BYTE state[256] = {};
  if (modifiers & platform::kModifierCtrl) state[VK_CONTROL] = 0x80;
  if (modifiers & platform::kModifierShift) state[VK_SHIFT] = 0x80;
  if (modifiers & platform::kModifierAlt) state[VK_MENU] = 0x80;
  SetKeyboardState(state);
}

void CALLBACK EndLoop(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

}  // namespace

bool Exists(platform::NativeHandle window) { return IsWindow(ToHwnd(window)); }

// IsWindowVisible counts a child as visible only when its parent is: the style bit is its own.
bool ShownByItself(platform::NativeHandle window) {
  return (GetWindowLongW(ToHwnd(window), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool OnScreen(platform::NativeHandle window) { return IsWindowVisible(ToHwnd(window)); }

platform::ScreenPoint ClientSize(platform::NativeHandle window) {
  RECT r{};
  GetClientRect(ToHwnd(window), &r);
  return {r.right, r.bottom};
}

platform::UnitBox PlaceOf(platform::NativeHandle unit) {
  RECT r{};
  GetWindowRect(ToHwnd(unit), &r);
  MapWindowPoints(nullptr, GetParent(ToHwnd(unit)), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::vector<std::uint32_t> Drawn(platform::NativeHandle label) {
  return testrender::Render(ToHwnd(label)).pixels;
}

std::vector<platform::NativeHandle> UnitsTopDown(platform::NativeHandle window) {
  std::vector<platform::NativeHandle> units;
  for (HWND child = GetWindow(ToHwnd(window), GW_CHILD); child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    units.push_back(reinterpret_cast<platform::NativeHandle>(child));
  }
  return units;
}

platform::NativeHandle UnitAt(platform::NativeHandle window, platform::ScreenPoint client) {
  const HWND hit =
      ChildWindowFromPointEx(ToHwnd(window), POINT{client.x, client.y}, CWP_SKIPINVISIBLE);
  return hit == ToHwnd(window) ? 0 : reinterpret_cast<platform::NativeHandle>(hit);
}

void Destroy(platform::NativeHandle window) { DestroyWindow(ToHwnd(window)); }

void RequestClose(platform::NativeHandle window) { PostMessageW(ToHwnd(window), WM_CLOSE, 0, 0); }

void PressEscape(platform::NativeHandle at, std::int32_t modifiers) {
  HoldModifiers(modifiers);
  PostMessageW(ToHwnd(at), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
}

void DoubleClick(platform::NativeHandle label, int x, int y, std::int32_t modifiers) {
  HoldModifiers(modifiers);
  PostMessageW(ToHwnd(label), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
}

void Click(platform::NativeHandle window, platform::ScreenPoint client, int delayMs) {
  if (delayMs > 0) Sleep(static_cast<DWORD>(delayMs));
  POINT at{client.x, client.y};
  ClientToScreen(ToHwnd(window), &at);
  SetCursorPos(at.x, at.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

std::int32_t RaiseFeedback(platform::NativeHandle label, std::int32_t first, std::int32_t second) {
  return static_cast<std::int32_t>(SendMessageW(
      ToHwnd(label), platform::win32::kHotkeyFeedbackMessage, static_cast<WPARAM>(first), second));
}

// The runtime's own loop, ended by a timer: the system raises a timer only once no message or
// input is waiting, so by then everything queued before has been handled.
void HandlePending() {
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, &EndLoop);
  platform::RunMessageLoop();
  KillTimer(nullptr, timer);
  HoldModifiers(0);
}

bool Available() { return true; }

void EndTest(platform::NativeHandle window) {
  if (IsWindow(ToHwnd(window))) DestroyWindow(ToHwnd(window));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
  }
  HoldModifiers(0);
}

}  // namespace testforms::backend
