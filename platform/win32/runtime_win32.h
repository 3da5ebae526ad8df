#pragma once
// What the Win32 runtime's own files share: its one state object and the steps each file offers
// the others. The runtime is split by concern: runtime_win32.cpp (the state, the window
// procedures, the loop, start and end), window_win32.cpp (building the window and its units at
// the display's scale) and instance_win32.cpp (one instance a session); the services have files
// of their own (hotkeys, keyboard, timing, the program in front, the settings file, text, paint).

#include <array>
#include <cstddef>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

inline constexpr wchar_t kWindowClass[] = L"VantropeForm";
inline constexpr wchar_t kLabelClass[] = L"VantropeLabel";
inline constexpr wchar_t kTimerClass[] = L"VantropeTimer";
inline constexpr UINT_PTR kTimerId = 1000;
// Marks the running instance's window among any others of the class, e.g. a test's.
inline constexpr wchar_t kInstanceProperty[] = L"vantrope-trainer-instance";
inline constexpr std::size_t kMaxUnits = 16;

struct UnitState {
  HWND hwnd = nullptr;
  WideText text;      // labels: decoded once, painted often
  OwnedFont ownFont;  // labels with a face of their own
  HFONT font = nullptr;
};

struct Runtime {
  HINSTANCE instance = nullptr;
  const Form* form = nullptr;
  std::array<UnitState, kMaxUnits> units{};
  OwnedIcon bigIcon, smallIcon;
  HFONT windowFont = nullptr;
  int dpi = kBaseDpi;     // the window's display scale, as the system last said
  OwnedFont scaledStock;  // the stock font's face at the window's scale, away from 96 DPI
  bool eventsEnabled = false;
  bool loopEntered = false;
  bool holdsInstance = false;
  HANDLE instanceMutex = nullptr;  // the session's mutex, held or not, for the life of the process
  UINT showMessage = 0;            // a second start's request to show the window
  UINT endMessage = 0;             // an elevated start's request to end, as Esc would, and make way
  int exitCode = 0;
};

// runtime_win32.cpp
Runtime& TheRuntime();
inline HWND MainWindow() { return TheRuntime().units[0].hwnd; }

// instance_win32.cpp: marks the window of the instance that holds the session's token, where
// later starts look for it, and lets their request to show it through.
void MarkInstanceWindow(HWND window);

// window_win32.cpp: the window and its units from the form, at the window's display scale;
// false if any could not be made.
bool BuildWindow(const Form& form);
// The window went to a monitor of another scale: the size the system suggests, and the units
// and their fonts laid out again for the new scale.
void ChangeDpi(HWND hwnd, int dpi, const RECT& suggested);

}  // namespace platform::win32
