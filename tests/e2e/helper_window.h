// What the end-to-end tests' helper programs have in common: the window the target and the game
// put up, and the names the probe finds the target's parts by, kept in one place so that the
// two ends cannot drift apart.

#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace e2e {

constexpr wchar_t kTargetClass[] = L"VtTarget";

// The target's children, looked up by these ids.
constexpr int kEditId = 1;
constexpr int kKeyLogId = 2;

// A plain top-level window, top-left so that it stays clear of the trainer's centred window;
// made but not shown, so its children can be in place before it is.
inline HWND CreateHelperWindow(HINSTANCE instance, WNDPROC proc, const wchar_t* className,
                               const wchar_t* title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         instance, nullptr);
}

}  // namespace e2e
