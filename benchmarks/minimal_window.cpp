// The smallest honest version of what the trainer shows: one centred 380x184 window with a
// caption and a system menu, and a message loop. Nothing else, so that it marks the floor.
//
// Built a second time with VT_FLOOR_IMPORTS, it also loads the two system DLLs the trainer
// imports beyond what its window needs, and uses them as the trainer does at start-up:
// shell32.dll to split the command line, winmm.dll for the timer resolution it raises only
// while typing (imported, so loaded with the process, but not called here). What that variant
// costs over the floor is what those imports cost the trainer.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#ifdef VT_FLOOR_IMPORTS
#include <mmsystem.h>
#include <shellapi.h>
#define VT_FLOOR_CLASS L"VtMinimalImports"
#else
#define VT_FLOOR_CLASS L"VtMinimal"
#endif

namespace {

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef VT_FLOOR_IMPORTS
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc > 1 && argv[1][0] == L'!') timeBeginPeriod(1);  // never given: only the import counts
  LocalFree(argv);
#endif
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = VT_FLOOR_CLASS;
  if (!RegisterClassW(&wc)) return 1;

  constexpr int kWidth = 380, kHeight = 184;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  HWND hwnd = CreateWindowExW(0, VT_FLOOR_CLASS, L"Minimal", WS_CAPTION | WS_SYSMENU, x, y, kWidth,
                              kHeight, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
