// The end-to-end tests' target: a window with a focused edit control that keeps whatever is
// typed into it, so a test can read back exactly what arrived.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HWND edit = nullptr;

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

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VtTarget";
  RegisterClassW(&wc);
  // Top-left, clear of the trainer's centred window.
  HWND window = CreateWindowExW(0, L"VtTarget", L"VT Target", WS_OVERLAPPEDWINDOW, 0, 0, 300,
                                200, nullptr, nullptr, instance, nullptr);
  edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL,
                         0, 0, 280, 160, window, nullptr, instance, nullptr);
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  ShowWindow(window, SW_SHOW);
  SetFocus(edit);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
