#include "platform/win32/runtime_win32.h"

namespace platform {

using namespace win32;

namespace {

// Per session, as one user's desktop has one set of hotkeys to share.
constexpr wchar_t kInstanceMutex[] = L"Local\\vantrope-trainer";
constexpr DWORD kFindInstanceMs = 5000;

}  // namespace

bool ClaimInstance() {
  // The handle stays open for the life of the process; the system closes it at the end.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  // Without a mutex at all nothing tells instances apart: this start runs as before.
  TheRuntime().holdsInstance = mutex != nullptr;
  return true;
}

bool ShowRunningInstance() {
  Runtime& rt = TheRuntime();
  if (!rt.showMessage) return false;
  // The running instance may still be building its window: looked for again for a while.
  const DWORD start = GetTickCount();
  do {
    for (HWND w = FindWindowExW(nullptr, nullptr, kWindowClass, nullptr); w;
         w = FindWindowExW(nullptr, w, kWindowClass, nullptr)) {
      if (!GetPropW(w, kInstanceProperty)) continue;
      DWORD process = 0;
      GetWindowThreadProcessId(w, &process);
      // Windows lets a process take the foreground only from one that has it, as this start may.
      AllowSetForegroundWindow(process);
      return PostMessageW(w, rt.showMessage, 0, 0) != FALSE;
    }
    Sleep(50);
  } while (GetTickCount() - start < kFindInstanceMs);
  return false;
}

}  // namespace platform
