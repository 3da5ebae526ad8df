#pragma once
// What the X11 backend's files share, its one internal header: the services' steps and, last,
// the runtime's one state object. The runtime is split by concern: runtime_x11.cpp (the state,
// start and end), loop_x11.cpp (the message loop, its events and signals), timing_x11.cpp (the
// loop's timers and the clock), window_x11.cpp (the window: creation, hints, placement, showing
// and hiding) and instance_x11.cpp (one instance a session); the services have files of their
// own. Only files under platform/x11/ (and the backend's own tests) include this.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/x11/handles.h"

namespace platform::x11 {

// The runtime's connection: null before InitRuntime and after FinishRuntime.
Display* CurrentDisplay();

// Handles what the server has queued for the runtime by the time it answers a round trip,
// without blocking for more. The message loop does the same, waiting in between.
void PumpEvents();
// The same without the round trip: what has come so far.
void HandleQueuedEvents();
// Whether the server has answered every request sent so far, so that every event they caused is
// in: a round trip now would learn nothing new of them.
bool AllAnswered(Display* display);

// The receiver's feedback event, as the Win32 label raises it for the hotkey message; 0 when
// the handler gives no result or the window is no unit of the loaded form.
std::int32_t SendFeedback(Window receiver, std::int32_t first, std::int32_t second);

// Where the hotkey service meets the runtime's event handling.
// A key press taken through one of its grabs. The grab freezes the keyboard until this runs, so
// the runtime hands over every such press as soon as it comes, whatever state it is in.
void HandleHotkeyPress(const XKeyEvent& event);
void RegrabHotkeys();             // the keymap changed, or the program goes on after a stop
void SuspendHotkeys();            // the program is about to stop: no grab may freeze the keyboard
void DropHotkeys(Window window);  // the window is gone: its hotkeys lapse
void ReleaseAllHotkeys();         // the connection is about to close

// Where the foreground watch meets the loop: milliseconds until its next look (-1 while nothing
// is watched), the look when it is due, a look when a root window property changed (the window
// manager's active window among them), and a look now, before a hotkey press is taken.
int ForegroundCheckTimeout();
void CheckForegroundIfDue();
void RootPropertyChanged(Atom property);
void CheckForegroundNow();

// Where the command launched beside the program meets the loop and the foreground watch: whether
// it runs; a signal passed on to it (safe in a signal handler); the children that ended reaped,
// and whether the command is among them by now; and whether process `pid` is the command or of
// its tree, nullopt when no command was started or the process cannot be placed.
bool CommandRuns();
void PassSignalToCommand(int signal);
bool ReapChildren();
std::optional<bool> DescendsFromCommand(unsigned long pid);

// The key that types `ch` in the current keymap, and whether the character sits on its shifted
// level; none when no key types it.
struct LayoutKey {
  KeyCode keycode;
  bool shifted;
};
std::optional<LayoutKey> LayoutKeyFor(char ch);

// Which modifier bits stand for Alt, Num Lock, Scroll Lock and the logo key in the current
// modifier map; 0 for one the map does not have.
struct ModifierMasks {
  unsigned alt = 0, numLock = 0, scrollLock = 0, super = 0;
};

// The keysyms of every keycode, as the server maps them: `perKeycode` a keycode, from `first`.
struct KeyboardMap {
  int first = 0, last = 0, perKeycode = 0;
  XMemory<KeySym> syms;
};
KeyboardMap ReadKeyboardMap(Display* display);

// Reading the modifiers' keys through the keyboard extension also has Xlib ask for its map
// notifications, which it hands on as MappingNotify: without them a changed keymap would go
// unnoticed.
ModifierMasks ReadModifierMasks(Display* display);

// The runtime's connection's masks: read from the server the first time they are wanted, and
// again after the server says the modifier or keyboard map changed (MappingNotify).
const ModifierMasks& CurrentModifierMasks();
// The runtime's connection's map, read and renewed as the masks are.
const KeyboardMap& CurrentKeyboardMap();

// The event state as the form's events report it: 1 Ctrl + 2 Shift + 4 Alt.
std::int32_t ModifierState(unsigned state, const ModifierMasks& masks = CurrentModifierMasks());

// Catches X errors raised by the requests made while it lives, instead of letting them end
// the process.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  ~ErrorTrap();
  // Waits for the server to answer everything asked so far; true if any of it failed.
  bool Failed();
  // After Failed(): whether a request numbered from `first` up to, not including, `end` failed
  // (NextRequest before and after asking), so one wait answers for many asks.
  bool FailedBetween(unsigned long first, unsigned long end) const;

  static int Record(Display* display, XErrorEvent* error);

 private:
  static ErrorTrap* innermost_;
  Display* display_;
  ErrorTrap* outer_;
  unsigned long first_ = 0;
  bool failed_ = false;
  std::vector<unsigned long> failedRequests_;
};

// Makes sure an X error never ends the process: the runtime ignores failed requests, as it
// ignores failed calls on Windows. Idempotent.
void InstallErrorHandler();

// The form's code page 936 bytes as UTF-8; a byte sequence that does not decode shows as U+FFFD.
std::string Utf8FromFormBytes(std::string_view bytes);

// A label's face, gradient and text in `font` (none: no text), drawn once into a pixmap that
// becomes the window's background, so the server repaints every exposure itself. Returns the
// pixmap (the caller frees it after handing it to the window), or None.
Pixmap RenderLabel(Display* display, Window window, const UnitDef& def,
                   std::span<const Rgb> gradient, XftFont* font);

// A label's font: the form's face matched through fontconfig, falling back to a font that
// covers Chinese and then to any font at all; null only when the system has no font.
XftFont* OpenLabelFont(Display* display, const FontSpec& wanted);

// The labels' fonts by what the form asks for, each opened once: matching a font through
// fontconfig is most of what drawing a label costs, and labels often ask alike.
class LabelFonts {
 public:
  LabelFonts() = default;
  LabelFonts(const LabelFonts&) = delete;
  LabelFonts& operator=(const LabelFonts&) = delete;
  // Lets go of nothing: a connection that is never closed by Close() takes its fonts with it,
  // and no X call belongs in a static destructor.
  ~LabelFonts() = default;

  // The font for `wanted`, opened on `display` the first time it is asked for.
  XftFont* Get(Display* display, const FontSpec& wanted);
  // Closes every font; before their display closes.
  void Close();

 private:
  struct Entry {
    Display* display;
    std::string face;
    int height;
    int weight;
    XftFont* font;
  };
  std::vector<Entry> entries_;
};

// The stock GUI font's size at 96 DPI, in pixels.
inline constexpr int kStockFontPixels = 12;

// The desktop's scale as the resource database the server holds says (`Xft.dpi`, as Xft and the
// toolkits read it), rounded; 96 without one, or for a value no screen has.
int DpiFromResources(const char* resources);

// The pixel value of a colour in the screen's default visual.
unsigned long PixelOf(Display* display, Rgb colour);

// Where a new window goes: the monitor the system would place it on (see MonitorForNewWindow),
// or the whole screen where the server lists no monitors.
ScreenArea NewWindowMonitor(Display* display, int screen);

// The window manager's frame around a window, as it last said (_NET_FRAME_EXTENTS).
std::optional<FrameExtents> ReadFrameExtents(Display* display, Window window);

// Asks the window manager what frame it will give the window, before it is mapped, and waits a
// moment for the answer; no frame when no window manager runs or it does not answer such asks.
// `eventMask` is what the window selects otherwise, and again once the answer is in.
FrameExtents AwaitFrameExtents(Display* display, Window window, Window root, long eventMask);

// Where the window's top-left corner is on the root window, whoever its parent.
ScreenPoint RootOrigin(Display* display, Window window, Window root);

// The _NET_WM_ICON data (for each size, smallest first: width, height, then ARGB rows from the
// top) of the icon the form names; empty when there is none. DecodeIcon reads every 32-bit image
// of an icon file into that data, leaving out any it cannot read (empty if none is readable).
std::vector<unsigned long> IconFor(const char* resource);
std::vector<unsigned long> DecodeIcon(std::span<const unsigned char> file);

// ---- The runtime's state and the steps its files offer each other ----
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxUnits = 16;
// The form gives the window's outer size. The X window is the client area only (the window
// manager frames it), so it gets the client area that size has on Windows under the default
// metrics of a fixed frame with a caption.
constexpr int kFrameWidth = 3, kCaptionHeight = 19;
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;  // pixels either way from the first click
constexpr Rgb kButtonFace{240, 240, 240};
// What the main window listens for: Esc, and its own mapping and end. Not its property changes,
// each of which would be an event back for every property the runtime sets.
constexpr long kMainWindowEvents = KeyPressMask | StructureNotifyMask;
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
  // Each timer's period, the form's until the program sets another; 0: stopped.
  std::array<std::int32_t, kMaxUnits> timerPeriodMs{};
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
  bool hadWindow = false;         // the connection has had a window built on it
};

// The runtime's one state, owned by runtime_x11.cpp.
Runtime& TheRuntime();

Window MainWindow();
std::size_t UnitCount();
// The unit a window is, or -1.
UnitId UnitOf(Window window);
// Raises a unit's event while events are on; no result otherwise.
EventResult Raise(UnitId unit, Event event, EventArgs args = {});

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
