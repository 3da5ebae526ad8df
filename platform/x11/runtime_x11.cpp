#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/exit_routine.h"
#include "platform/geometry.h"
#include "platform/backend.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform {

namespace {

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
  kAtomCount
};
const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",       "WM_DELETE_WINDOW",      "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "UTF8_STRING",        "_MOTIF_WM_HINTS",       "_NET_WM_ICON", "_NET_WM_PID",
    "_NET_ACTIVE_WINDOW", "_VANTROPE_TRAINER_SHOW"};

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
  // Where the window was when it was last hidden: it shows again there.
  std::optional<ScreenPoint> hiddenAt;
  // Asking the server costs a round trip: read once, and again after a mapping change.
  std::optional<x11::ModifierMasks> modifierMasks;
  int dpi = kBaseDpi;  // the desktop's scale (Xft.dpi), read once at start
};
constinit Runtime rt;

Display* Connection() { return rt.display.get(); }
Window MainWindow() { return rt.units[0]; }

std::size_t UnitCount() { return rt.form ? std::min(rt.form->units.size(), kMaxUnits) : 0; }

UnitId UnitOf(Window window) {
  if (!window) return -1;
  for (std::size_t unit = 0; unit < UnitCount(); ++unit) {
    if (rt.units[unit] == window) return static_cast<UnitId>(unit);
  }
  return -1;
}

EventResult Raise(UnitId unit, Event event, EventArgs args = {}) {
  if (!rt.eventsEnabled || !rt.form) return std::nullopt;
  return CallBound(*rt.form, unit, event, args);
}

std::int32_t ModifierState(unsigned state) {
  return x11::ModifierState(state, x11::CurrentModifierMasks());
}

// Signals the loop answers. The end of the session (SIGTERM, SIGHUP, or SIGINT from a terminal)
// closes the window as its close button does, so the program ends in order: no key is left
// down, exit status 0. A stop from the terminal (SIGTSTP) first lets go of the hotkeys' grabs:
// a press taking a grab freezes the keyboard until this program answers it, which a stopped
// program never would. A signal handler may only write to a pipe; the loop reads it.
struct LoopSignals {
  int pipe[2] = {-1, -1};  // wakes the loop's poll
  volatile std::sig_atomic_t sessionEnds = 0;
  volatile std::sig_atomic_t stopAsked = 0;
  struct sigaction previous[4] = {};
};
constinit LoopSignals loopSignals;
constexpr int kLoopSignals[4] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP};

void OnLoopSignal(int signal) {
  if (signal == SIGTSTP) {
    loopSignals.stopAsked = 1;
  } else {
    loopSignals.sessionEnds = 1;
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = write(loopSignals.pipe[1], &byte, 1);
}

void CatchLoopSignals() {
  loopSignals.sessionEnds = 0;
  loopSignals.stopAsked = 0;
  if (pipe2(loopSignals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    loopSignals.pipe[0] = loopSignals.pipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = &OnLoopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 4; ++i) sigaction(kLoopSignals[i], &action, &loopSignals.previous[i]);
}

// Outside the loop the signals do what they did before it.
void ReleaseLoopSignals() {
  if (loopSignals.pipe[0] < 0) return;
  for (int i = 0; i < 4; ++i) sigaction(kLoopSignals[i], &loopSignals.previous[i], nullptr);
  close(loopSignals.pipe[0]);
  close(loopSignals.pipe[1]);
  loopSignals.pipe[0] = loopSignals.pipe[1] = -1;
}

void DrainSignalPipe() {
  char bytes[16];
  while (read(loopSignals.pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool SessionEndSignalled() {
  if (!loopSignals.sessionEnds) return false;
  loopSignals.sessionEnds = 0;
  DrainSignalPipe();
  return true;
}

// Stops as the terminal asked, without a grab left behind, and takes the grabs again on going on.
void StopIfAsked() {
  if (!loopSignals.stopAsked) return;
  loopSignals.stopAsked = 0;
  DrainSignalPipe();
  x11::SuspendHotkeys();
  raise(SIGSTOP);
  x11::RegrabHotkeys();
  XFlush(Connection());
}

// The window is gone, by our hand or another's: its units and hotkeys go with it, and the loop
// ends if it runs.
void WindowGone() {
  x11::DropHotkeys(MainWindow());
  XFlush(Connection());  // the keys are free for others now, not when the process ends
  rt.units = {};
  rt.lastClick = {};
  if (rt.loopEntered) rt.quit = true;
}

void CloseMainWindow() {
  if (!MainWindow() || Refused(Raise(0, Event::CloseQuery))) return;
  XDestroyWindow(Connection(), MainWindow());
  WindowGone();
}

// Asks the server, since a handler may have destroyed the window behind the runtime's back.
bool MainWindowAlive() {
  if (!MainWindow()) return false;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(Connection(), MainWindow(), &attributes)) return true;
  WindowGone();
  return false;
}

void OnKeyPress(const XKeyEvent& key) {
  if (key.window == key.root) {
    x11::HandleHotkeyPress(key);
    return;
  }
  // Esc without Ctrl, Shift or Alt closes the window, as its close button does; while the
  // window is being loaded keys go nowhere.
  if (rt.eventsEnabled && rt.form && rt.form->window.escCloses && UnitOf(key.window) >= 0 &&
      XLookupKeysym(const_cast<XKeyEvent*>(&key), 0) == XK_Escape &&
      ModifierState(key.state) == 0) {
    CloseMainWindow();
  }
}

// Two presses of the left button on the same unit, close in time and place, make a double
// click; the press after a double click starts afresh.
void OnButtonPress(const XButtonEvent& button) {
  if (button.button != Button1) return;
  const UnitId unit = UnitOf(button.window);
  if (unit < 0) return;
  const Click click{button.window, static_cast<std::uint32_t>(button.time), button.x, button.y};
  const Click& last = rt.lastClick;
  const bool isDouble = last.window == click.window && click.time - last.time <= kDoubleClickMs &&
                        std::abs(click.x - last.x) <= kDoubleClickSlop &&
                        std::abs(click.y - last.y) <= kDoubleClickSlop;
  rt.lastClick = isDouble ? Click{} : click;
  if (!isDouble) return;
  // Client coordinates as Windows reports them: unsigned 16-bit.
  EventArgs args{{click.x & 0xFFFF, click.y & 0xFFFF, ModifierState(button.state)}};
  Raise(unit, Event::DoubleClick, args);
}

void ShowMainWindow();
void CheckCentredOnMap();

// A second start asked for the window: shown again if hidden, on top, and active where a window
// manager decides that (without one, the focus follows the pointer anyway).
void ShowOnRequest() {
  if (!MainWindow()) return;
  Display* d = Connection();
  ShowMainWindow();
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = MainWindow();
  activate.xclient.message_type = rt.atoms[kNetActiveWindow];
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;  // asked by an application
  activate.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &activate);
  XFlush(d);
}

void OnClientMessage(const XClientMessageEvent& message) {
  if (rt.instanceToken && message.window == rt.instanceToken &&
      message.message_type == rt.atoms[kShowInstance]) {
    ShowOnRequest();
    return;
  }
  if (message.window == MainWindow() && message.message_type == rt.atoms[kWmProtocols] &&
      message.format == 32 && static_cast<Atom>(message.data.l[0]) == rt.atoms[kWmDeleteWindow]) {
    CloseMainWindow();
  }
}

void Handle(XEvent& event) {
  switch (event.type) {
    case KeyPress:
      OnKeyPress(event.xkey);
      break;
    case ButtonPress:
      OnButtonPress(event.xbutton);
      break;
    case ClientMessage:
      OnClientMessage(event.xclient);
      break;
    case MapNotify:
      if (MainWindow() && event.xmap.window == MainWindow()) CheckCentredOnMap();
      break;
    case DestroyNotify:
      if (MainWindow() && event.xdestroywindow.window == MainWindow()) WindowGone();
      break;
    case PropertyNotify:
      if (event.xproperty.window == DefaultRootWindow(event.xproperty.display)) {
        x11::RootPropertyChanged(event.xproperty.atom);
      }
      break;
    case MappingNotify:
      if (event.xmapping.request != MappingPointer) {
        XRefreshKeyboardMapping(&event.xmapping);
        rt.modifierMasks.reset();
        x11::RegrabHotkeys();
      }
      break;
    default:
      break;
  }
}

void FireDueTimers() {
  const auto now = Clock::now();
  for (std::size_t unit = 1; unit < UnitCount(); ++unit) {
    const UnitDef& def = rt.form->units[unit];
    if (def.kind != UnitKind::Timer || def.timerPeriodMs <= 0 || !rt.units[unit]) continue;
    if (now < rt.timerDue[unit]) continue;
    rt.timerDue[unit] = now + std::chrono::milliseconds(def.timerPeriodMs);
    Raise(static_cast<UnitId>(unit), Event::Periodic);
    if (!rt.form) return;
  }
}

// Milliseconds until the next timer is due; -1 when none runs.
int NextTimerTimeout() {
  int timeout = -1;
  const auto now = Clock::now();
  for (std::size_t unit = 1; unit < UnitCount(); ++unit) {
    const UnitDef& def = rt.form->units[unit];
    if (def.kind != UnitKind::Timer || def.timerPeriodMs <= 0 || !rt.units[unit]) continue;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(rt.timerDue[unit] - now).count();
    const int ms = static_cast<int>(std::max<long long>(0, left));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  if (rt.wake.callback) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(rt.wake.due - now).count();
    const int ms = static_cast<int>(std::max<long long>(0, left));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  if (const int ms = x11::ForegroundCheckTimeout(); ms >= 0) {
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

void FireDueWake() {
  if (!rt.wake.callback || Clock::now() < rt.wake.due) return;
  const Wake wake = rt.wake;
  rt.wake = {};
  wake.callback(wake.context);
}

void WaitForEvents() {
  pollfd fds[2] = {{ConnectionNumber(Connection()), POLLIN, 0}, {loopSignals.pipe[0], POLLIN, 0}};
  const nfds_t count = loopSignals.pipe[0] < 0 ? 1 : 2;
  while (poll(fds, count, NextTimerTimeout()) < 0 && errno == EINTR) {
    if (loopSignals.pipe[0] >= 0) break;  // the signal may be one of ours: look at the pipe
  }
}

void SetCaption(Window window, const std::string& caption) {
  Display* d = Connection();
  const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
  const int size = static_cast<int>(caption.size());
  for (const Atom property : {rt.atoms[kNetWmName], rt.atoms[kNetWmIconName]}) {
    XChangeProperty(d, window, property, rt.atoms[kUtf8String], 8, PropModeReplace, bytes, size);
  }
  // ICCCM's own properties for window managers that read no others: Latin-1 where that covers
  // the caption, compound text otherwise.
  char* list[] = {const_cast<char*>(caption.c_str())};
  XTextProperty text{};
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &text) == Success) {
    XSetWMName(d, window, &text);
    XSetWMIconName(d, window, &text);
    XFree(text.value);
  } else {
    for (const Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
      XChangeProperty(d, window, property, rt.atoms[kUtf8String], 8, PropModeReplace, bytes, size);
    }
  }
}

// Fixed size, placed where asked: the window itself at `origin`, its frame around it.
void SetSizeHints(Window window, ScreenPoint origin, int width, int height) {
  if (const x11::XMemory<XSizeHints> size{XAllocSizeHints()}) {
    size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    size->x = origin.x;
    size->y = origin.y;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(Connection(), window, size.get());
  }
}

void SetWindowManagerHints(Window window, ScreenPoint origin, int width, int height) {
  Display* d = Connection();
  SetSizeHints(window, origin, width, height);
  if (const x11::XMemory<XWMHints> wm{XAllocWMHints()}) {
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XSetWMHints(d, window, wm.get());
  }
  if (const x11::XMemory<XClassHint> cls{XAllocClassHint()}) {
    cls->res_name = const_cast<char*>(kResourceName);
    cls->res_class = const_cast<char*>(kClassName);
    XSetClassHint(d, window, cls.get());
  }
  Atom deleteWindow = rt.atoms[kWmDeleteWindow];
  XSetWMProtocols(d, window, &deleteWindow, 1);
  // Move and close only: no sizing, minimising or maximising from the frame.
  const long motif[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove | kMwmFuncClose,
                         kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
  XChangeProperty(d, window, rt.atoms[kMotifWmHints], rt.atoms[kMotifWmHints], 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const long pid = getpid();
  XChangeProperty(d, window, rt.atoms[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char* hosts[] = {host};
    XTextProperty machine{};
    if (XStringListToTextProperty(hosts, 1, &machine)) {
      XSetWMClientMachine(d, window, &machine);
      XFree(machine.value);
    }
  }
}

void SetIcon(Window window, const WindowSettings& settings) {
  // Without one the window manager shows its default icon.
  const std::vector<unsigned long> icon = x11::IconFor(settings.iconResource);
  if (icon.empty()) return;
  XChangeProperty(Connection(), window, rt.atoms[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
}

// The X window is the client area: the window manager adds the frame.
// At another scale than 96 DPI, that area scaled.
UnitBox ClientBox(const UnitDef& def) {
  return ScaleBoxForDpi(
      {0, 0, def.width - 2 * kFrameWidth, def.height - kCaptionHeight - 2 * kFrameWidth}, rt.dpi);
}
int ClientWidth(const UnitDef& def) { return std::max(1, ClientBox(def).width); }
int ClientHeight(const UnitDef& def) { return std::max(1, ClientBox(def).height); }

Window CreateMainWindow(const UnitDef& def, const WindowSettings& settings) {
  Display* d = Connection();
  const int screen = DefaultScreen(d);
  const int width = ClientWidth(def), height = ClientHeight(def);
  // Placed for good just before it is shown, once the window manager has told its frame.
  const ScreenPoint origin{CentredOrigin(DisplayWidth(d, screen), width),
                           CentredOrigin(DisplayHeight(d, screen), height)};
  XSetWindowAttributes attributes{};
  attributes.background_pixel = x11::PixelOf(d, kButtonFace);
  // Property changes tell when the window manager has said how big the frame is.
  attributes.event_mask = KeyPressMask | StructureNotifyMask | PropertyChangeMask;
  const Window window =
      XCreateWindow(d, RootWindow(d, screen), origin.x, origin.y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  if (!window) return 0;
  rt.units[0] = window;
  SetCaption(window, x11::Utf8FromFormBytes(def.text));
  SetWindowManagerHints(window, origin, width, height);
  SetIcon(window, settings);
  const Cursor arrow = XCreateFontCursor(d, XC_left_ptr);
  XDefineCursor(d, window, arrow);
  XFreeCursor(d, arrow);  // the window keeps it
  return window;
}

// Puts the window itself at `origin`. Static gravity tells the window manager that this is where
// the window goes, not its frame, for the first mapping and for a move alike.
void MoveMainWindow(ScreenPoint origin) {
  const UnitDef& def = rt.form->units[0];
  SetSizeHints(MainWindow(), origin, ClientWidth(def), ClientHeight(def));
  XMoveWindow(Connection(), MainWindow(), origin.x, origin.y);
}

// As Windows centres a new window: the outer rectangle, frame included, on the monitor the
// system places new windows on. Done before the first mapping with the frame the window manager
// promises, and checked once after it (see CheckCentredOnMap).
void CentreBeforeMapping() {
  Display* d = Connection();
  const int screen = DefaultScreen(d);
  const ScreenArea monitor = x11::NewWindowMonitor(d, screen);
  const FrameExtents frame = x11::AwaitFrameExtents(d, MainWindow(), RootWindow(d, screen));
  const UnitDef& def = rt.form->units[0];
  MoveMainWindow(CentredWithFrame(monitor, ClientWidth(def), ClientHeight(def), frame));
  rt.centreOnMap = monitor;
}

// Some window managers place a window elsewhere than asked, or frame it otherwise than they
// promised: moved once more, with the frame it has now.
void CheckCentredOnMap() {
  if (!rt.centreOnMap || !rt.form) return;
  const ScreenArea monitor = *rt.centreOnMap;
  rt.centreOnMap.reset();
  Display* d = Connection();
  const Window root = RootWindow(d, DefaultScreen(d));
  const FrameExtents frame = x11::ReadFrameExtents(d, MainWindow()).value_or(FrameExtents{});
  const UnitDef& def = rt.form->units[0];
  const ScreenPoint wanted = CentredWithFrame(monitor, ClientWidth(def), ClientHeight(def), frame);
  if (x11::RootOrigin(d, MainWindow(), root) != wanted) {
    MoveMainWindow(wanted);
    XFlush(d);
  }
}

// Withdrawn rather than only unmapped, so a window manager lets go of it too.
void HideMainWindow() {
  Display* d = Connection();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, MainWindow(), &attributes) && attributes.map_state != IsUnmapped) {
    rt.hiddenAt = x11::RootOrigin(d, MainWindow(), attributes.root);
  }
  XWithdrawWindow(d, MainWindow(), DefaultScreen(d));
}

// Shown where it was hidden: a window manager letting go of a window puts it back by rules of
// its own (one puts the window where its frame was, so each hide and show would move it up by
// the title bar's height).
void ShowMainWindow() {
  Display* d = Connection();
  if (rt.hiddenAt) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, MainWindow(), &attributes) && attributes.map_state == IsUnmapped) {
      MoveMainWindow(*rt.hiddenAt);
    }
    rt.hiddenAt.reset();
  }
  XMapRaised(d, MainWindow());
}

// A unit as laid out at the desktop's scale; the stock font, which has a face of its own here,
// scales with the rest.
UnitDef UnitAtDpi(const UnitDef& def) {
  UnitDef scaled = ScaledUnit(def, rt.dpi);
  if (scaled.font.height == 0 && rt.dpi != kBaseDpi) {
    scaled.font.height = -ScaleForDpi(x11::kStockFontPixels, rt.dpi);
  }
  return scaled;
}

bool CreateChild(Window parent, UnitId unit, const UnitDef& formDef) {
  Display* d = Connection();
  const UnitDef def = UnitAtDpi(formDef);
  const int width = std::max(1, def.width), height = std::max(1, def.height);
  Window window = 0;
  if (def.kind == UnitKind::Label) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = x11::PixelOf(d, kButtonFace);
    attributes.event_mask = ButtonPressMask;
    window = XCreateWindow(d, parent, def.left, def.top, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (!window) return false;
    // Drawn once; the server repaints it from the pixmap. Without one, button face shows.
    if (const Pixmap face = x11::RenderLabel(d, window, def, rt.form->gradient)) {
      XSetWindowBackgroundPixmap(d, window, face);
      XFreePixmap(d, face);
    }
  } else {
    // A timer is only a name for its events: an input-only window that is never shown.
    window =
        XCreateWindow(d, parent, def.left, def.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    if (!window) return false;
    if (def.kind == UnitKind::Timer && def.timerPeriodMs > 0) {
      rt.timerDue[unit] = Clock::now() + std::chrono::milliseconds(def.timerPeriodMs);
    }
  }
  rt.units[unit] = window;
  return true;
}

bool BuildWindow(const Form& form) {
  if (form.units.empty() || form.units.size() > kMaxUnits) return false;
  Display* d = Connection();
  x11::ErrorTrap trap(d);
  const Window window = CreateMainWindow(form.units[0], form.window);
  if (!window) return false;
  const auto count = static_cast<UnitId>(form.units.size());
  for (UnitId unit = 1; unit < count; ++unit) {
    if (!CreateChild(window, unit, form.units[unit])) return false;
  }
  // Form order is stacking order: the first unit on top, each later one just below the last.
  if (count > 1) XRestackWindows(d, &rt.units[1], count - 1);
  for (UnitId unit = 1; unit < count; ++unit) {
    if (form.units[unit].kind == UnitKind::Label && form.units[unit].visible) {
      XMapWindow(d, rt.units[unit]);
    }
  }
  return !trap.Failed();
}

[[noreturn]] void FailStartup(const char* why) {
  std::fprintf(stderr, "vantrope-trainer: %s\n", why);
  std::fflush(stderr);
  std::exit(-1);
}

// Handles what is already queued while events are off, so nothing reaches a handler.
void DispatchWaiting() {
  const bool enabled = rt.eventsEnabled;
  rt.eventsEnabled = false;
  x11::PumpEvents();
  rt.eventsEnabled = enabled;
}

}  // namespace

namespace x11 {

Display* CurrentDisplay() { return Connection(); }

const ModifierMasks& CurrentModifierMasks() {
  if (!rt.modifierMasks)
    rt.modifierMasks = Connection() ? ReadModifierMasks(Connection()) : ModifierMasks{};
  return *rt.modifierMasks;
}

void PumpEvents() {
  Display* d = Connection();
  if (!d) return;
  XSync(d, False);
  while (Connection() && XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    Handle(event);
  }
}

std::int32_t SendFeedback(Window receiver, std::int32_t first, std::int32_t second) {
  const UnitId unit = UnitOf(receiver);
  if (unit < 0) return 0;
  return Raise(unit, Event::Feedback, EventArgs{{first, second, 0}}).value_or(0);
}

}  // namespace x11

void InitRuntime() {
  x11::InstallErrorHandler();
  if (!rt.display) rt.display.reset(XOpenDisplay(nullptr));
  // Without a display there is nothing to show: the start-up failure, before anything else.
  if (!rt.display) {
    // Said so the user can act on it: started outside a desktop session (ssh, a service, a
    // console), DISPLAY is unset; named, the display's server is gone or turns this user away.
    const char* named = XDisplayName(nullptr);
    if (!named || !*named) {
      std::fputs(
          "vantrope-trainer: no X display to show the window on: DISPLAY is not set (or is "
          "empty). Start the trainer from a desktop session, or set DISPLAY to the display to "
          "use (e.g. DISPLAY=:0).\n",
          stderr);
    } else {
      std::fprintf(stderr,
                   "vantrope-trainer: cannot open the X display \"%s\" that DISPLAY names: no X "
                   "server runs there, or it does not let this user in. Check that the desktop "
                   "session is running and that DISPLAY names it.\n",
                   named);
    }
    std::fflush(stderr);
    std::exit(-1);
  }
  XInternAtoms(Connection(), const_cast<char**>(kAtomNames), kAtomCount, False, rt.atoms.data());
  rt.modifierMasks.reset();
  rt.dpi = x11::DpiFromResources(XResourceManagerString(Connection()));
}

void LoadStartupWindow(const Form& form) {
  if (!Connection()) FailStartup("the runtime has no display");
  rt.form = &form;
  rt.units = {};
  rt.lastClick = {};
  rt.loopEntered = false;
  rt.quit = false;
  rt.eventsEnabled = false;
  rt.centreOnMap.reset();
  rt.hiddenAt.reset();
  DispatchWaiting();
  if (!BuildWindow(form)) {
    if (MainWindow()) XDestroyWindow(Connection(), MainWindow());
    FailStartup("the start-up window could not be loaded");
  }
  DispatchWaiting();
  rt.eventsEnabled = true;

  Raise(0, Event::Created);
  if (MainWindowAlive()) {
    Raise(0, Event::PositionChanged);
    Raise(0, Event::SizeChanged);
  }
  if (MainWindowAlive()) {
    CentreBeforeMapping();
    XMapRaised(Connection(), MainWindow());
  }
  XSync(Connection(), False);
}

void RunMessageLoop() {
  Display* d = Connection();
  if (!d || !MainWindow()) return;
  rt.loopEntered = true;
  CatchLoopSignals();
  while (!rt.quit) {
    if (SessionEndSignalled()) {
      CloseMainWindow();
      if (rt.quit) break;
    }
    StopIfAsked();
    FireDueTimers();
    if (rt.quit) break;
    FireDueWake();
    if (rt.quit) break;
    x11::CheckForegroundIfDue();
    if (rt.quit) break;
    if (XPending(d) == 0) {
      WaitForEvents();
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    Handle(event);
  }
  ReleaseLoopSignals();
  rt.exitCode = 0;
}

int FinishRuntime() {
  WatchForeground(nullptr, nullptr);
  rt.eventsEnabled = false;
  rt.form = nullptr;
  RunExitRoutineOnce();
  rt.wake = {};
  x11::ReleaseAllHotkeys();
  if (Connection() && MainWindow()) XDestroyWindow(Connection(), MainWindow());
  // Let go of the token before the connection closes, not whenever the server notices: a start
  // right after this one ends must find no instance running.
  if (Connection() && rt.instanceToken) {
    XDestroyWindow(Connection(), rt.instanceToken);
    XSync(Connection(), False);
  }
  rt.instanceToken = 0;
  rt.units = {};
  rt.loopEntered = false;
  rt.display.reset();  // the server frees whatever else the connection held
  rt.modifierMasks.reset();
  return rt.exitCode;
}

namespace {

Atom InstanceSelection(Display* d) {
  char name[48];
  std::snprintf(name, sizeof name, "_VANTROPE_TRAINER_S%d", DefaultScreen(d));
  return XInternAtom(d, name, False);
}

}  // namespace

bool ClaimInstance() {
  Display* d = Connection();
  if (!d) return true;
  const Atom selection = InstanceSelection(d);
  // Looked at and taken in one go, so two starts at once cannot both find it free.
  XGrabServer(d);
  const Window owner = XGetSelectionOwner(d, selection);
  if (owner == None) {
    rt.instanceToken = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0, InputOnly,
                                     CopyFromParent, 0, nullptr);
    XSetSelectionOwner(d, selection, rt.instanceToken, CurrentTime);
  }
  XUngrabServer(d);
  XSync(d, False);
  return owner == None;
}

bool ShowRunningInstance() {
  Display* d = Connection();
  if (!d) return false;
  const Window owner = XGetSelectionOwner(d, InstanceSelection(d));
  if (owner == None) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = owner;
  request.xclient.message_type = rt.atoms[kShowInstance];
  request.xclient.format = 32;
  x11::ErrorTrap trap(d);
  XSendEvent(d, owner, False, NoEventMask, &request);
  return !trap.Failed();
}

void ShowNotice(Notice kind, std::string_view, std::string_view text) {
  std::FILE* stream = kind == Notice::Error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
  std::fflush(stream);
}

std::int64_t MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

void YieldBriefly() { sched_yield(); }

void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context) {
  rt.wake =
      Wake{Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), callback, context};
}

void CancelWake() { rt.wake = {}; }

NativeHandle UnitHandle(const Form& form, UnitId unit) {
  if (&form != rt.form || unit < 0 || static_cast<std::size_t>(unit) >= UnitCount()) return 0;
  return static_cast<NativeHandle>(rt.units[unit]);
}

void SetVisible(const Form& form, UnitId unit, bool visible) {
  const auto window = static_cast<Window>(UnitHandle(form, unit));
  if (!window) return;
  Display* d = Connection();
  if (unit == 0) {
    if (visible) {
      ShowMainWindow();
    } else {
      HideMainWindow();
    }
  } else if (visible) {
    XMapWindow(d, window);
  } else {
    XUnmapWindow(d, window);
  }
  XFlush(d);
}

void SetCaptionNote(const Form& form, UnitId window, std::string_view note) {
  const auto handle = static_cast<Window>(UnitHandle(form, window));
  if (!handle) return;
  std::string caption = x11::Utf8FromFormBytes(form.units[window].text);
  caption.append(note);
  SetCaption(handle, caption);
  XFlush(Connection());
}

}  // namespace platform
