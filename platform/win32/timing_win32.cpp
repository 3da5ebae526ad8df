#include "platform/backend.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// timeBeginPeriod and timeEndPeriod, from winmm.dll, loaded the first time a code is paced: a
// trainer that never paces does not pay for the library at start-up.
using TimePeriodFunction = UINT(WINAPI*)(UINT);
constinit win32::LazyFunctions<TimePeriodFunction, TimePeriodFunction> resolution{
    L"winmm.dll", "timeBeginPeriod", "timeEndPeriod"};

// SetProcessInformation, from kernel32.dll, which Windows 7 lacks.
using ProcessInformationFunction = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);

// Windows 11 may ignore the finer resolution of a process whose window is hidden or covered
// (as the trainer's is behind a full-screen game), and power throttling slows a background
// process's timers further: a paced code's holds and gaps would stretch. The process opts out of
// both while it times keys, and is left to the system's default again after.
void OptOutOfThrottling(bool optOut) {
  // Constant-initialised: a static set up at run time would bring in the library's guard.
  static constinit ProcessInformationFunction set = nullptr;
  static constinit bool looked = false;
  if (!looked) {
    looked = true;
    set = win32::LibraryFunction<ProcessInformationFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                             "SetProcessInformation");
  }
  if (!set) return;
  PROCESS_POWER_THROTTLING_STATE state{};
  state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
  // Controlled with the state bits clear: never throttled. Nothing controlled: the default.
  state.StateMask = 0;
  state.ControlMask = optOut ? PROCESS_POWER_THROTTLING_EXECUTION_SPEED |
                                   PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION
                             : 0;
  if (set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state) || !optOut) return;
  // Windows 10 does not know the timer-resolution flag and refuses the whole request for it: the
  // execution speed alone is still worth having. (Each request replaces the last, so the two
  // cannot go in one after the other.)
  state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
  set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state);
}

struct Wake {
  UINT_PTR timer = 0;
  WakeCallback callback = nullptr;
  void* context = nullptr;
  bool fineTimers = false;  // the system timer's resolution raised while a wake is pending
};
constinit Wake wake;

// The system timer ticks every 15.6 ms unless a program asks for finer: without this a 20 ms
// wait would take 31 ms. Asked for only while a wake is pending, so an idle trainer costs the
// system nothing.
void UseFineTimers(bool fine) {
  if (fine == wake.fineTimers) return;
  wake.fineTimers = fine;
  OptOutOfThrottling(fine);
  if (!resolution.Load()) return;
  if (fine) {
    resolution.first(1);  // timeBeginPeriod
  } else {
    resolution.second(1);  // timeEndPeriod
  }
}

void KillPending() {
  if (wake.timer) KillTimer(nullptr, wake.timer);
  wake.timer = 0;
  wake.callback = nullptr;
  wake.context = nullptr;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (id != wake.timer) return;
  const WakeCallback callback = wake.callback;
  void* const context = wake.context;
  KillPending();
  if (callback) callback(context);
  if (!wake.timer) UseFineTimers(false);
}

}  // namespace

std::int64_t MonotonicMicros() {
  LARGE_INTEGER now, perSecond;
  QueryPerformanceFrequency(&perSecond);
  QueryPerformanceCounter(&now);
  // In floating point: a 64-bit division costs the 32-bit program a library routine, and an
  // integer product could overflow. A double holds the count exactly for decades of uptime and
  // rounds the same way every time, so the result never runs backwards.
  const double microsPerCount = 1e6 / static_cast<double>(perSecond.QuadPart);
  return static_cast<std::int64_t>(static_cast<double>(now.QuadPart) * microsPerCount);
}

void YieldBriefly() { Sleep(0); }

void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context) {
  KillPending();
  UseFineTimers(true);
  // A thread timer: its WM_TIMER comes through the message loop like any other message.
  wake.timer = SetTimer(nullptr, 0, static_cast<UINT>(delayMs < 0 ? 0 : delayMs), &OnTimer);
  wake.callback = callback;
  wake.context = context;
  if (!wake.timer) UseFineTimers(false);
}

void CancelWake() {
  KillPending();
  UseFineTimers(false);
}

}  // namespace platform
