// Start-up timing from inside the window system, where "visible" means what Windows means.
//   startup_probe time RUNS CLASS EXE [CLASS EXE ...]
//       one unreported warm-up start of each program, then RUNS rounds that start each program
//       in turn; prints "startup CLASS VISIBLE_MS CREATED_MS" per start: from just before
//       CreateProcessW until a visible top-level window of CLASS exists, and until the window
//       exists at all (the programs build it hidden, then show it). Each program is closed with
//       WM_CLOSE and waited for before the next start.
//   startup_probe wait CLASS [any]  returns once a visible window of CLASS exists, or with "any"
//                                   one visible or not (exit 1 after 20 s)
//   startup_probe close CLASS     posts WM_CLOSE to the window of CLASS (exit 1 if there is none)
//   startup_probe foreground CLASS  exit 0 if the foreground window is of CLASS, else 1: keys
//                                 typed now go to that window
//   startup_probe idle            keeps a hidden window until killed: with a GUI program resident,
//                                 Wine's desktop process stays up between the measured runs, as a
//                                 desktop does, instead of starting and stopping with each one
// EXE may be a Unix path; it is reached through Wine's Z: drive.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

using DelayFn = LONG(WINAPI*)(BOOLEAN, const LARGE_INTEGER*);

// Sleeping between polls, rather than spinning, leaves both cores to the program starting up
// and to the wineserver; Sleep(1) would round every sample up to a whole millisecond.
void Pause200us() {
  static const auto delay = reinterpret_cast<DelayFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
  if (!delay) {
    Sleep(0);
    return;
  }
  LARGE_INTEGER interval;
  interval.QuadPart = -2000;  // relative, in 100 ns units
  delay(FALSE, &interval);
}

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring Widen(const char* text) {
  std::wstring out;
  for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

std::wstring WindowsPath(const char* path) {
  std::wstring out = Widen(path);
  if (!out.empty() && out[0] == L'/') out = L"Z:" + out;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

bool anyVisibility = false;

HWND VisibleWindow(const wchar_t* cls) {
  HWND hwnd = FindWindowW(cls, nullptr);
  return hwnd && (anyVisibility || IsWindowVisible(hwnd)) ? hwnd : nullptr;
}

bool WaitVisible(const wchar_t* cls, double timeoutMs) {
  const double deadline = NowMs() + timeoutMs;
  while (!VisibleWindow(cls)) {
    if (NowMs() > deadline) return false;
    Pause200us();
  }
  return true;
}

struct StartTimes {
  bool launched = false;  // CreateProcessW succeeded
  double created = -1;    // the window exists, shown or not
  double visible = -1;
};

// Returns the milliseconds to the window and to its being visible; negative on failure.
StartTimes TimeOneStart(const std::wstring& cls, const std::wstring& exe) {
  StartTimes times;
  if (FindWindowW(cls.c_str(), nullptr)) {
    std::fprintf(stderr, "a window of this class is already open before the start\n");
    return times;
  }
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const double start = NowMs();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    std::fprintf(stderr, "CreateProcessW failed: %lu\n", GetLastError());
    return times;
  }
  times.launched = true;
  HWND hwnd = nullptr;
  while (NowMs() - start < 20000) {
    if ((hwnd = FindWindowW(cls.c_str(), nullptr))) {
      const double now = NowMs() - start;
      if (times.created < 0) times.created = now;
      if (IsWindowVisible(hwnd)) {
        times.visible = now;
        break;
      }
    }
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;  // died without a window
    Pause200us();
  }
  if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the program did not exit after WM_CLOSE; terminating it\n");
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
    times.visible = -1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return times;
}

int Time(int argc, char** argv) {
  const int runs = std::atoi(argv[2]);
  if (runs <= 0 || (argc - 3) % 2 != 0 || argc < 5) return 2;
  const int programs = (argc - 3) / 2;
  for (int round = -1; round < runs; ++round) {  // round -1 warms the caches, unreported
    for (int p = 0; p < programs; ++p) {
      // LABEL=CLASS reports the start under a label of its own: one class, two ways to start.
      const std::string_view named = argv[3 + 2 * p];
      const std::size_t equals = named.find('=');
      const std::string_view label = equals == named.npos ? named : named.substr(0, equals);
      const std::string className(named.substr(equals == named.npos ? 0 : equals + 1));
      const std::wstring cls = Widen(className.c_str());
      const std::wstring exe = WindowsPath(argv[4 + 2 * p]);
      // On a heavily loaded machine Wine now and then refuses to start a process at all
      // (ERROR_INTERNAL_ERROR); that start is tried again, a start without a window is not.
      StartTimes times = TimeOneStart(cls, exe);
      for (int retry = 0; !times.launched && retry < 3; ++retry) {
        Sleep(100);
        times = TimeOneStart(cls, exe);
      }
      if (times.visible < 0) {
        std::fprintf(stderr, "start of %s failed\n", argv[4 + 2 * p]);
        return 1;
      }
      if (round >= 0) {
        std::printf("startup %.*s %.3f %.3f\n", static_cast<int>(label.size()), label.data(),
                    times.visible, times.created);
      }
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "wait") == 0) {
    anyVisibility = argc >= 4 && std::strcmp(argv[3], "any") == 0;
    return WaitVisible(Widen(argv[2]).c_str(), 20000) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "close") == 0) {
    HWND hwnd = FindWindowW(Widen(argv[2]).c_str(), nullptr);
    return hwnd && PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "foreground") == 0) {
    HWND hwnd = FindWindowW(Widen(argv[2]).c_str(), nullptr);
    return hwnd && GetForegroundWindow() == hwnd ? 0 : 1;
  }
  if (argc >= 5 && std::strcmp(argv[1], "time") == 0) return Time(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "idle") == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VtBenchIdle";
    RegisterClassW(&wc);
    CreateWindowExW(0, L"VtBenchIdle", L"idle", 0, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                    nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
  }
  std::fprintf(stderr,
               "usage: startup_probe time RUNS CLASS EXE [CLASS EXE ...] | wait CLASS [any] | "
               "close CLASS | foreground CLASS | idle\n");
  return 2;
}
