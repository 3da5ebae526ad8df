// The end-to-end tests' target: a window with a focused edit control that keeps whatever is
// typed into it, so a test can read back exactly what arrived. It also logs the virtual key of
// every key-down the edit receives, in a hidden child, so keys that make no character (an
// injected "no key", a stray Shift) show up too. Closed, it ends with the exit status its one
// argument gives, 0 without one: a program that launched it can be told to pass that on.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "helper_window.h"

namespace {

HWND edit = nullptr;
HWND keyLog = nullptr;
WNDPROC editProc = nullptr;

// Upper-case hex virtual keys separated by spaces, e.g. "10 33" for Shift then 3.
void LogKey(WPARAM virtualKey) {
  wchar_t entry[8];
  std::swprintf(entry, 8, L"%02X", static_cast<unsigned>(virtualKey & 0xFF));
  // The window text is the only copy, so the probe can clear it with WM_SETTEXT.
  std::wstring log(static_cast<std::size_t>(GetWindowTextLengthW(keyLog)) + 1, L'\0');
  const int length = GetWindowTextW(keyLog, log.data(), static_cast<int>(log.size()));
  log.resize(static_cast<std::size_t>(length));
  if (!log.empty()) log += L' ';
  log += entry;
  SetWindowTextW(keyLog, log.c_str());
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) LogKey(wParam);
  return CallWindowProcW(editProc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_ACTIVATE:
      if (edit) SetFocus(edit);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int) {
  const int closedStatus = std::atoi(arguments);
  HWND window = e2e::CreateHelperWindow(instance, Proc, e2e::kTargetClass, L"VT Target");
  edit =
      CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0,
                      280, 160, window, reinterpret_cast<HMENU>(e2e::kEditId), instance, nullptr);
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
  keyLog = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(e2e::kKeyLogId), instance, nullptr);
  ShowWindow(window, SW_SHOW);
  SetFocus(edit);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return closedStatus;
}
