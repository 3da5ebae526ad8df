// The receiving end of paced typing, as a game's window would see it: a focused window that
// stamps every key down and up the moment its message loop takes it from the queue.
//   pace_receiver   prints "down|up KEY RECEIVED_US MESSAGE_MS" per key message, KEY being the
//                   letter A-Z or "-" for any other key; RECEIVED_US is QueryPerformanceCounter
//                   in microseconds, MESSAGE_MS is the message's time (when the key was
//                   injected, at the system's millisecond tick). Ends with WM_CLOSE.
// The stamp is taken before anything else happens to the message, and the line is printed
// after it, so printing never delays the stamp of the key it belongs to.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace {

constexpr wchar_t kClass[] = L"VtPaceReceiver";

double NowUs() {
  static const double perTick = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1e6 / static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * perTick;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClass;
  if (!RegisterClassW(&wc)) return 1;
  // In a corner, clear of the trainer's centred window.
  HWND hwnd = CreateWindowExW(0, kClass, L"VT pace receiver", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                              nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsKeyMessage(msg.message)) {
      const double received = NowUs();
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      const char key = msg.wParam >= 'A' && msg.wParam <= 'Z' ? static_cast<char>(msg.wParam) : '-';
      std::printf("%s %c %.1f %lu\n", down ? "down" : "up", key, received,
                  static_cast<unsigned long>(msg.time));
      std::fflush(stdout);
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
