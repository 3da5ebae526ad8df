// Which program the user types into: the owner of the foreground window. It is followed through
// the system's announcement; through a light look a few times a second, since Wine never sends
// that; and through a look just before a hotkey's key goes on, for a press made the moment the
// focus moved.

#include <optional>

#include "platform/backend.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Often enough that a press a quarter of a second after the focus moved is judged right.
constexpr UINT kForegroundCheckMs = 200;

struct ForegroundWatch {
  WakeCallback callback = nullptr;
  void* context = nullptr;
  HWINEVENTHOOK hook = nullptr;
  HHOOK keyboardHook = nullptr;
  UINT_PTR timer = 0;
  // The last answer, for the window it was read from: most looks find the same window.
  HWND window = nullptr;
  DWORD process = 0;
  bool known = false;
  ForegroundProgram program;
};
constinit ForegroundWatch watch;

// The token functions, from advapi32.dll, loaded the first time a game is named: a trainer
// that names none does not pay for the library at start-up.
using OpenTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using TokenInformationFunction = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD,
                                               PDWORD);
constinit win32::LazyFunctions<OpenTokenFunction, TokenInformationFunction> tokens{
    L"advapi32.dll", "OpenProcessToken", "GetTokenInformation"};

}  // namespace

std::optional<bool> win32::ProcessElevated(HANDLE process) {
  HANDLE token = nullptr;
  if (!tokens.Load() || !tokens.first(process, TOKEN_QUERY, &token)) return std::nullopt;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool read =
      tokens.second(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
  CloseHandle(token);
  if (!read) return std::nullopt;
  return elevation.TokenIsElevated != 0;
}

namespace {

void Notify() {
  if (watch.callback) watch.callback(watch.context);
}

void CALLBACK OnForegroundEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { Notify(); }
void CALLBACK OnCheckTimer(HWND, UINT, UINT_PTR, DWORD) { Notify(); }

// The system holds each key event until this returns, and checks it against the hotkeys after:
// a hotkey's key pressed the moment the focus left the game is looked at here first, so the
// hotkeys are handed back before the press, which then goes on to the program in front, ahead
// of the keys pressed after it. (Taken as a hotkey instead, the digit could only be typed again
// once this program's thread woke, behind a key already gone on.) Only the user's presses are
// looked at; this program's own typing passes straight through.
LRESULT CALLBACK OnKeyboardEvent(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (!(event->flags & LLKHF_INJECTED) && win32::IsHotkeyKey(event->vkCode)) Notify();
  }
  return CallNextHookEx(nullptr, code, message, data);
}

void HookKeyboard() {
  if (watch.callback && !watch.keyboardHook) {
    watch.keyboardHook =
        SetWindowsHookExW(WH_KEYBOARD_LL, &OnKeyboardEvent, GetModuleHandleW(nullptr), 0);
  }
}

void UnhookKeyboard() {
  if (watch.keyboardHook) UnhookWindowsHookEx(watch.keyboardHook);
  watch.keyboardHook = nullptr;
}

// The file name of the process's executable, as UTF-8 into `program`; false when the system
// will not say it.
bool AddImageName(HANDLE process, ForegroundProgram& program) {
  wchar_t path[MAX_PATH * 2];
  DWORD size = sizeof path / sizeof path[0];
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return false;
  const wchar_t* name = path;
  for (DWORD i = 0; i < size; ++i) {
    if (path[i] == L'\\' || path[i] == L'/') name = path + i + 1;
  }
  const int wide = static_cast<int>(path + size - name);
  char utf8[ForegroundProgram::kMaxNameBytes];
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, name, wide, utf8, sizeof utf8, nullptr, nullptr);
  if (bytes > 0) program.Add(std::string_view(utf8, static_cast<std::size_t>(bytes)));
  return true;
}

// An elevated process's token is closed to a program that is not: not being let in is as good
// as being told.
bool TokenElevated(HANDLE process) { return win32::ProcessElevated(process).value_or(true); }

void ReadProcess(DWORD processId, ForegroundProgram& program) {
  program = ForegroundProgram{};
  program.ofCommand = win32::DescendsFromCommand(processId);
  // The least access that reads a name: an elevated process grants it to one that is not, and
  // so do most protected ones.
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) {
    program.unidentified = true;
    return;
  }
  program.unidentified = !AddImageName(process, program);
  program.elevated = TokenElevated(process);
  CloseHandle(process);
}

}  // namespace

bool ReadForegroundProgram(ForegroundProgram& program) {
  const HWND window = GetForegroundWindow();
  DWORD processId = 0;
  if (!window || !GetWindowThreadProcessId(window, &processId)) return false;
  if (!watch.known || window != watch.window || processId != watch.process) {
    ReadProcess(processId, watch.program);
    watch.window = window;
    watch.process = processId;
    watch.known = true;
  }
  program = watch.program;
  return true;
}

win32::KeyboardWatchPause::KeyboardWatchPause() : resume_(watch.keyboardHook != nullptr) {
  UnhookKeyboard();
}

win32::KeyboardWatchPause::~KeyboardWatchPause() {
  if (resume_) HookKeyboard();
}

bool ThisProgramElevated() { return win32::ProcessElevated(GetCurrentProcess()).value_or(false); }

void WatchForeground(WakeCallback callback, void* context) {
  watch.callback = callback;
  watch.context = context;
  watch.known = false;
  if (callback && !watch.hook) {
    watch.hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                 &OnForegroundEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  }
  // Only while a game is named: then every key anyone presses passes through this thread.
  HookKeyboard();
  if (callback && !watch.timer)
    watch.timer = SetTimer(nullptr, 0, kForegroundCheckMs, &OnCheckTimer);
  if (!callback) {
    if (watch.hook) UnhookWinEvent(watch.hook);
    UnhookKeyboard();
    if (watch.timer) KillTimer(nullptr, watch.timer);
    watch.hook = nullptr;
    watch.timer = 0;
  }
}

}  // namespace platform
