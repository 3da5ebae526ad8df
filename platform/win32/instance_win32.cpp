#include "platform/win32/win32.h"

namespace platform {

using namespace win32;

namespace {

// Per session, as one user's desktop has one set of hotkeys to share.
constexpr wchar_t kInstanceMutex[] = L"Local\\vantrope-trainer";
// Per session too: the starts that contend for it are those that found the instance mutex held.
constexpr wchar_t kReplacementMutex[] = L"Local\\vantrope-trainer-replace";
constexpr DWORD kFindInstanceMs = 5000;
// A trainer asked to end for an elevated start lets go of its keys first: a moment, not seconds.
constexpr DWORD kEndInstanceMs = 5000;

// ChangeWindowMessageFilterEx, from user32.dll, which Windows Vista lacks.
using MessageFilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
constexpr DWORD kAllowMessage = 1;  // MSGFLT_ALLOW

// The running instance's window. It may still be building it, so it is looked for again for a
// while; null when none turns up.
HWND FindInstanceWindow() {
  const DWORD start = GetTickCount();
  do {
    for (HWND w = FindWindowExW(nullptr, nullptr, kWindowClass, nullptr); w;
         w = FindWindowExW(nullptr, w, kWindowClass, nullptr)) {
      if (GetPropW(w, kInstanceProperty)) return w;
    }
    Sleep(50);
  } while (GetTickCount() - start < kFindInstanceMs);
  return nullptr;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

}  // namespace

InstanceClaim ClaimInstance() {
  Runtime& rt = TheRuntime();
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (!mutex) {
    // An elevated trainer's mutex is closed to a start that is not elevated: a trainer runs.
    if (GetLastError() == ERROR_ACCESS_DENIED) return InstanceClaim::Refused;
    // Without a mutex at all nothing tells instances apart: this start runs as before.
    return InstanceClaim::Claimed;
  }
  // The handle stays open for the life of the process; the system closes it at the end. Kept
  // also when another process holds the mutex: once that one ends, this handle holds it.
  rt.instanceMutex = mutex;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return InstanceClaim::HeldElsewhere;
  rt.holdsInstance = true;
  return InstanceClaim::Claimed;
}

bool ShowRunningInstance() {
  const UINT message = TheRuntime().showMessage;
  const HWND window = message ? FindInstanceWindow() : nullptr;
  if (!window) return false;
  // Windows lets a process take the foreground only from one that has it, as this start may.
  AllowSetForegroundWindow(ProcessOf(window));
  return PostMessageW(window, message, 0, 0) != FALSE;
}

std::optional<bool> RunningInstanceElevated() {
  const HWND window = FindInstanceWindow();
  if (!window) return std::nullopt;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ProcessOf(window));
  if (!process) return std::nullopt;
  const std::optional<bool> elevated = ProcessElevated(process);
  CloseHandle(process);
  return elevated;
}

bool ClaimReplacement() {
  Runtime& rt = TheRuntime();
  if (rt.replacementMutex) return true;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kReplacementMutex);
  if (!mutex) {
    // Kept from it by a process with more rights, which may well be replacing the trainer now.
    if (GetLastError() == ERROR_ACCESS_DENIED) return false;
    // Without a mutex at all nothing tells starts apart: this one replaces as it would alone.
    return true;
  }
  // Owned, not merely opened: the system takes ownership back from a process that ends, even
  // one that ends mid-replacement without letting go (abandoned), so no start is kept from the
  // claim by a process that is gone, nor by one that only opened the mutex and lost.
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return false;
  }
  // Owned by this thread, the one that runs the trainer, until the process ends.
  rt.replacementMutex = mutex;
  return true;
}

bool ReplaceRunningInstance() {
  Runtime& rt = TheRuntime();
  const HWND window = rt.instanceMutex && rt.endMessage ? FindInstanceWindow() : nullptr;
  const HANDLE process = window ? OpenProcess(SYNCHRONIZE, FALSE, ProcessOf(window)) : nullptr;
  if (!process) return false;
  const bool ended = PostMessageW(window, rt.endMessage, 0, 0) &&
                     WaitForSingleObject(process, kEndInstanceMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  // Its handle to the mutex went with it, so this process's own is now the one that holds it.
  rt.holdsInstance = ended;
  return ended;
}

void win32::MarkInstanceWindow(HWND window) {
  const Runtime& rt = TheRuntime();
  if (!rt.holdsInstance) return;
  SetPropW(window, kInstanceProperty, reinterpret_cast<HANDLE>(1));
  // A start that is not elevated asks an elevated trainer to show itself with a message the
  // system drops on the way up, unless the window lets that one message through.
  const auto allow = LibraryFunction<MessageFilterFunction>(GetModuleHandleW(L"user32.dll"),
                                                            "ChangeWindowMessageFilterEx");
  if (allow && rt.showMessage) allow(window, rt.showMessage, kAllowMessage, nullptr);
}

}  // namespace platform
