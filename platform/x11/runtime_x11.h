#pragma once
// What the X11 runtime's own files share: its one state object and the steps each file offers
// the others. The runtime is split by concern: runtime_x11.cpp (the state, start and end),
// loop_x11.cpp (the message loop, its events and signals), timing_x11.cpp (the loop's timers and
// the clock), window_x11.cpp (the window: creation, hints, placement, showing and hiding) and
// instance_x11.cpp (one instance a session).

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxUnits = 16;
// The form gives the window's outer size. The X window is the client area only (the window
// manager frames it), so it gets the client area that size has on Windows under the default
// metrics of a fixed frame with a caption.
constexpr int kFrameWidth = 3, kCaptionHeight = 19;
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;  // pixels either way from the first click
constexpr Rgb kButtonFace{240, 240, 240};
constexpr char kResourceName[] = "vantrope-trainer";
constexpr char kClassName[] = "VantropeForm";

enum Atoms {
  kWmProtocols,
  kWmDeleteWindow,
  kNetWmName,
  kNetWmIconName,
  kUtf8String,
  kMotifWmHints,
  kNetWmIcon,
  kNetWmPid,
  kNetActiveWindow,
  kShowInstance,
  // Asked for by name where they are used (placement_x11.cpp and the ICCCM caption): interned
  // here with the rest, Xlib answers those from its cache instead of one round trip each.
  kNetSupportingWmCheck,
  kNetSupported,
  kNetFrameExtents,
  kNetRequestFrameExtents,
  kCompoundText,
  kInstanceSelection,  // the screen's, named by InstanceSelectionName
  kAtomCount
};
const char* const kAtomNames[kAtomCount] = {"WM_PROTOCOLS",
                                            "WM_DELETE_WINDOW",
                                            "_NET_WM_NAME",
                                            "_NET_WM_ICON_NAME",
                                            "UTF8_STRING",
                                            "_MOTIF_WM_HINTS",
                                            "_NET_WM_ICON",
                                            "_NET_WM_PID",
                                            "_NET_ACTIVE_WINDOW",
                                            "_VANTROPE_TRAINER_SHOW",
                                            "_NET_SUPPORTING_WM_CHECK",
                                            "_NET_SUPPORTED",
                                            "_NET_FRAME_EXTENTS",
                                            "_NET_REQUEST_FRAME_EXTENTS",
                                            "COMPOUND_TEXT",
                                            nullptr};

// The selection whose owner is the running trainer of a screen.
struct InstanceSelectionName {
  explicit InstanceSelectionName(int screen);
  char text[48];
};

// The Motif window manager hints: the functions and decorations a frame offers.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFuncMove = 4, kMwmFuncClose = 32;
constexpr long kMwmDecorBorder = 2, kMwmDecorTitle = 8, kMwmDecorMenu = 16;

struct Click {
  Window window = 0;
  std::uint32_t time = 0;  // the server's milliseconds, which wrap
  int x = 0, y = 0;
};

// The one wake-up call a handler may ask for.
struct Wake {
  Clock::time_point due{};
  WakeCallback callback = nullptr;
  void* context = nullptr;
};

struct Runtime {
  x11::OwnedDisplay display;
  const Form* form = nullptr;
  std::array<Window, kMaxUnits> units{};
  // Whether this program (or the runtime for it) last showed each unit rather than hid it. Kept
  // here, not asked of the server: a window manager maps the window only when it gets to it, and
  // the program's next show or hide must not depend on when that is.
  std::array<bool, kMaxUnits> shown{};
  std::array<Clock::time_point, kMaxUnits> timerDue{};
  std::array<Atom, kAtomCount> atoms{};
  Window instanceToken = 0;  // owns the instance selection while this is the running instance
  bool eventsEnabled = false;
  bool loopEntered = false;
  bool quit = false;
  int exitCode = 0;
  Click lastClick;
  Wake wake;
  // The monitor the window is centred on, until its first mapping shows where the window manager
  // put it.
  std::optional<ScreenArea> centreOnMap;
  // The window is centred once, before it is first shown: at start, or later for one that
  // starts hidden.
  bool centred = false;
  // Where the window was when it was last hidden: it shows again there.
  std::optional<ScreenPoint> hiddenAt;
  // Asking the server costs a round trip: read once, and again after a mapping change.
  std::optional<x11::ModifierMasks> modifierMasks;
  std::optional<x11::KeyboardMap> keyboardMap;
  x11::LabelFonts labelFonts;
  // The caption's ICCCM copy, until the window is first shown.
  std::optional<std::string> icccmCaption;
  bool finishedAfterMap = false;  // what waits for the first showing is done
  int dpi = kBaseDpi;             // the desktop's scale (Xft.dpi), read once at start
};

// The runtime's one state, owned by runtime_x11.cpp.
Runtime& TheRuntime();

Display* Connection();
Window MainWindow();
std::size_t UnitCount();
// The unit a window is, or -1.
UnitId UnitOf(Window window);
// Raises a unit's event while events are on; no result otherwise.
EventResult Raise(UnitId unit, Event event, EventArgs args = {});
// The event state as the form's events report it.
std::int32_t ModifierState(unsigned state);

void WindowGone();
void CloseMainWindow();
bool MainWindowAlive();
// Handles what is already queued while events are off, so nothing reaches a handler.
void DispatchWaiting();
// The start-up failed: says why on one line and ends the process with exit code -1.
[[noreturn]] void FailStartup(const char* why);

// The window (window_x11.cpp).
bool BuildWindow(const Form& form);
void CentreBeforeMapping();
void CheckCentredOnMap();
void ShowMainWindow();
void HideMainWindow();
void ShowOnRequest();

// The loop (loop_x11.cpp).
void Handle(XEvent& event);

// The loop's timers (timing_x11.cpp).
void FireDueTimers();
void FireDueWake();
// Milliseconds until the next timer is due; -1 when none runs.
int NextTimerTimeout();

}  // namespace platform::x11
