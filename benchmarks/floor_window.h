// The window every Windows floor is made of, written once so that the floors differ only in
// what they add to it. Only user32 is called here, in the order the floors have always called
// it, so sharing it changes neither a floor's imports nor what it does at start-up.

#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace floor_window {

// The trainer's window size, frame included.
constexpr int kWidth = 380, kHeight = 184;

// The window procedure of a floor that draws nothing itself, and the last word of one that does:
// the process ends with its window.
inline LRESULT CALLBACK QuitWithWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window class with the arrow cursor; `background` may be null for a floor that paints its
// own.
inline bool RegisterFloorClass(HINSTANCE instance, WNDPROC proc, const wchar_t* name,
                               HBRUSH background) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassW(&wc) != 0;
}

// A centred window with a caption and a system menu, shown; false if it could not be made.
inline bool ShowCentred(HINSTANCE instance, const wchar_t* className, const wchar_t* title) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND hwnd = CreateWindowExW(0, className, title, WS_CAPTION | WS_SYSMENU, x, y, kWidth, kHeight,
                              nullptr, nullptr, instance, nullptr);
  if (!hwnd) return false;
  ShowWindow(hwnd, SW_SHOW);
  return true;
}

// Until WM_QUIT; its wParam is the floor's exit status.
inline int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace floor_window
