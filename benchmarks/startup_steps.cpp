// Where the trainer's start-up time goes, measured in a fresh process per run:
//   startup_steps MODE   prints "steps MODE MICROSECONDS": from the top of main until the
//                        window has been shown.
// "minimal" is the floor window of minimal_window.cpp; "trainer" loads the real form exactly as
// the program does. The "runtime:" modes load the real form through the real runtime with
// parts of it left out, so that each part's cost is the difference between two modes:
//   runtime:window    the window unit alone: no labels, timers, icon or event handlers
//   runtime:+icon     the window with its icon
//   runtime:+labels   the window and the three labels (the key list with its own font)
//   runtime:+timers   every unit, no icon, no event handlers
//   runtime:-hotkeys  every unit and the icon, no event handlers: the trainer without its
//                     created event, which registers the hotkeys

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/trainer_window.h"
#include "platform/backend.h"

namespace {

LARGE_INTEGER startTicks;

double ElapsedUs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - startTicks.QuadPart) * 1e6 /
         static_cast<double>(frequency.QuadPart);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Register(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

HWND FloorWindow() {
  Register(L"VtSteps", 0);
  const int x = (GetSystemMetrics(SM_CXSCREEN) - 380) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - 184) / 2;
  return CreateWindowExW(0, L"VtSteps", L"Minimal", WS_CAPTION | WS_SYSMENU, x, y, 380, 184,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The trainer's form with only its first `units` units, its icon or none, and no handlers.
platform::Form PartOfTrainer(std::size_t units, bool icon) {
  const platform::Form& full = app::trainerWindow;
  return platform::Form{full.units.first(units),
                        {},
                        full.gradient,
                        platform::WindowSettings{true, icon ? full.window.iconResource : nullptr}};
}

}  // namespace

int main(int argc, char** argv) {
  QueryPerformanceCounter(&startTicks);
  if (argc < 2) return 2;
  const char* mode = argv[1];
  const std::size_t all = app::trainerWindow.units.size();
  static platform::Form part;
  double initUs = -1;
  if (std::strcmp(mode, "runtime:window") == 0) part = PartOfTrainer(1, false);
  if (std::strcmp(mode, "runtime:+icon") == 0) part = PartOfTrainer(1, true);
  if (std::strcmp(mode, "runtime:+labels") == 0) part = PartOfTrainer(4, false);
  if (std::strcmp(mode, "runtime:+timers") == 0) part = PartOfTrainer(all, false);
  if (std::strcmp(mode, "runtime:-hotkeys") == 0) part = PartOfTrainer(all, true);
  if (std::strcmp(mode, "trainer") == 0) {
    platform::InitRuntime();
    initUs = ElapsedUs();
    platform::LoadStartupWindow(app::trainerWindow);
  } else if (!part.units.empty()) {
    platform::InitRuntime();
    platform::LoadStartupWindow(part);
  } else if (std::strcmp(mode, "minimal") == 0) {
    HWND hwnd = FloorWindow();
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOW);
  } else {
    return 2;
  }
  const double us = ElapsedUs();
  if (initUs >= 0) std::printf("steps trainer:init %.0f\n", initUs);
  std::printf("steps %s %.0f\n", mode, us);
  return 0;
}
