#pragma once
// What the Win32 backend's files share, its one internal header: the services' steps and, last,
// the runtime's one state object. The runtime is split by concern: runtime_win32.cpp (the state,
// the window procedures, the loop, start and end), window_win32.cpp (building the window and its
// units at the display's scale) and instance_win32.cpp (one instance a session); the services
// have files of their own (hotkeys, keyboard, timing, the program in front, the settings file,
// text, paint). Only files under platform/win32/ (and the backend's own tests) include this.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/win32/gdi_handles.h"

namespace platform::win32 {

// The message the hotkey service sends a receiver for each press of one of its hotkeys:
// wParam is the hotkey's identifier, lParam 0. The receiver's procedure raises its feedback
// event with the two.
inline constexpr UINT kHotkeyFeedbackMessage = 0x8075;
// The notification icon's own messages to the main window: the area's report of a click on it,
// and the program's reminder to put it up once the window shows.
inline constexpr UINT kIconMessage = 0x8076;
inline constexpr UINT kAddIconMessage = 0x8077;

// A NUL-terminated wide text on the process heap. Plain Win32 memory rather than std::wstring
// keeps the C++ library's exception and locale machinery out of the executable. A text of one
// lifetime (gdi_handles.h) moves into an owner of the other.
template <Lifetime kLifetime>
class BasicWideText {
 public:
  constexpr BasicWideText() = default;
  BasicWideText(const BasicWideText&) = delete;
  BasicWideText& operator=(const BasicWideText&) = delete;
  template <Lifetime kOther>
  BasicWideText(BasicWideText<kOther>&& other) noexcept
      : size_(other.size()), data_(other.Release()) {}
  BasicWideText(BasicWideText&& other) noexcept : size_(other.size()), data_(other.Release()) {}
  template <Lifetime kOther>
  BasicWideText& operator=(BasicWideText<kOther>&& other) noexcept {
    TakeOver(other);
    return *this;
  }
  BasicWideText& operator=(BasicWideText&& other) noexcept {
    if (this != &other) TakeOver(other);
    return *this;
  }
  ~BasicWideText() requires(kLifetime == Lifetime::Scope) { reset(); }
  ~BasicWideText() = default;

  const wchar_t* c_str() const { return data_ ? data_ : L""; }
  int size() const { return size_; }
  void reset() {
    if (data_) HeapFree(GetProcessHeap(), 0, data_);
    data_ = nullptr;
    size_ = 0;
  }
  // Gives up the text, for a new owner that frees it.
  wchar_t* Release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

  // The form's texts are code page 936 bytes; shown through the wide functions they read
  // right on any system code page. Made as WideText, in text_win32.cpp.
  static BasicWideText FromFormBytes(std::string_view bytes);
  static BasicWideText FromUtf8(std::string_view bytes);
  // Takes over a NUL-terminated text of `size` characters allocated from the process heap.
  BasicWideText(wchar_t* data, int size) : size_(size), data_(data) {}

 private:
  template <Lifetime kOther>
  void TakeOver(BasicWideText<kOther>& other) {
    reset();
    size_ = other.size();
    data_ = other.Release();
  }

  int size_ = 0;
  wchar_t* data_ = nullptr;
};
using WideText = BasicWideText<Lifetime::Scope>;
using ProcessText = BasicWideText<Lifetime::Process>;

// A function of a library loaded at run time, or null. Through void(*)() because the compiler
// rightly warns of a direct cast between unrelated function types.
template <typename Function>
Function LibraryFunction(HMODULE library, const char* name) {
  const FARPROC found = library ? GetProcAddress(library, name) : nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Two functions of a library that is loaded the first time they are wanted, so that a start that
// never wants them does not pay for the library; each null where it could not be found.
template <typename First, typename Second>
class LazyFunctions {
 public:
  constexpr LazyFunctions(const wchar_t* library, const char* firstName, const char* secondName)
      : library_(library), firstName_(firstName), secondName_(secondName) {}
  // True once both are there.
  bool Load() {
    if (!loaded_) {
      loaded_ = true;
      const HMODULE module = LoadLibraryW(library_);
      first = LibraryFunction<First>(module, firstName_);
      second = LibraryFunction<Second>(module, secondName_);
    }
    return first && second;
  }

  First first = nullptr;
  Second second = nullptr;

 private:
  const wchar_t* library_;
  const char* firstName_;
  const char* secondName_;
  bool loaded_ = false;
};

// Whether the process's token says it runs elevated; nullopt when the token cannot be read.
// The process handle needs PROCESS_QUERY_LIMITED_INFORMATION.
std::optional<bool> ProcessElevated(HANDLE process);

// The command launched beside the program: its end closes `window` as its close button does,
// from when the loop runs until the watch stops; and whether process `processId` is the command
// or of its tree, nullopt when no command was started or the process is not to be found.
void WatchCommandEnd(HWND window);
void StopWatchingCommandEnd();
std::optional<bool> DescendsFromCommand(DWORD processId);

// Whether `virtualKey` is the key of one of the hotkeys this program registered, held or
// handed back.
bool IsHotkeyKey(DWORD virtualKey);

// While one lives, the keyboard hook that watches for the game losing the focus stands aside:
// this program's own key events would each wait for that hook, in this very thread: under Wine
// about ten times as long as the event itself takes.
class KeyboardWatchPause {
 public:
  KeyboardWatchPause();
  ~KeyboardWatchPause();
  KeyboardWatchPause(const KeyboardWatchPause&) = delete;
  KeyboardWatchPause& operator=(const KeyboardWatchPause&) = delete;

 private:
  bool resume_;
};

inline HWND ToHwnd(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }
inline COLORREF ToColorref(Rgb c) { return RGB(c.r, c.g, c.b); }

// Fills rows [top, bottom) of a label of `height` rows, `width` wide, with the form's gradient.
bool PaintGradient(HDC dc, int width, int height, int top, int bottom, std::span<const Rgb> stops);

// ---- The runtime's state and the steps its files offer each other ----
inline constexpr wchar_t kWindowClass[] = L"VantropeForm";
inline constexpr wchar_t kLabelClass[] = L"VantropeLabel";
inline constexpr wchar_t kTimerClass[] = L"VantropeTimer";
inline constexpr UINT_PTR kTimerId = 1000;
// Marks the running instance's window among any others of the class, e.g. a test's.
inline constexpr wchar_t kInstanceProperty[] = L"vantrope-trainer-instance";
inline constexpr std::size_t kMaxUnits = 16;

struct UnitState {
  HWND hwnd = nullptr;
  ProcessText text;     // labels: decoded once, painted often
  ProcessFont ownFont;  // labels with a face of their own
  HFONT font = nullptr;
};

struct Runtime {
  HINSTANCE instance = nullptr;
  const Form* form = nullptr;
  std::array<UnitState, kMaxUnits> units{};
  ProcessIcon bigIcon, smallIcon;
  HFONT windowFont = nullptr;
  int dpi = kBaseDpi;       // the window's display scale, as the system last said
  ProcessFont scaledStock;  // the stock font's face at the window's scale, away from 96 DPI
  bool eventsEnabled = false;
  bool loopEntered = false;
  bool holdsInstance = false;
  // The claim to replace the instance mutex's holder: owned, once taken, until the process ends.
  HANDLE replacementMutex = nullptr;
  HANDLE instanceMutex = nullptr;  // the session's mutex, held or not, for the life of the process
  UINT showMessage = 0;            // a second start's request to show the window
  UINT endMessage = 0;             // an elevated start's request to end, as Esc would, and make way
  UINT taskbarCreatedMessage = 0;  // the shell's word that its notification area is new
  // The notification icon: asked for (with its menu's texts, which the program keeps), and in
  // the area now.
  bool iconWanted = false;
  bool iconShown = false;
  IconMenuTexts iconMenu{};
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

// tray_win32.cpp: handles the notification icon's messages to the main window (a click, its
// menu, the area made anew); false for any other message.
bool HandleIconMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The icon's tip after the caption changed.
void RefreshIconTip();
// Takes the icon out of the area, if it is there.
void RemoveNotificationIcon();

}  // namespace platform::win32
