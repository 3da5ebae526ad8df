#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/x11/x11.h"

namespace platform {

namespace x11 {

// A second start asked for the window: shown again if hidden, on top, and active where a window
// manager decides that (without one, the focus follows the pointer anyway).
void ShowOnRequest() {
  if (!MainWindow()) return;
  Display* d = CurrentDisplay();
  ShowMainWindow();
  XEvent activate{};
  activate.xclient.type = ClientMessage;
  activate.xclient.window = MainWindow();
  activate.xclient.message_type = TheRuntime().atoms[kNetActiveWindow];
  activate.xclient.format = 32;
  activate.xclient.data.l[0] = 1;  // asked by an application
  activate.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &activate);
  XFlush(d);
}

namespace {

// ICCCM's own properties for window managers that read no others: Latin-1 where that covers
// the caption, compound text otherwise.
void SetIcccmCaption(Window window, const std::string& caption) {
  Display* d = CurrentDisplay();
  const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
  const int size = static_cast<int>(caption.size());
  char* list[] = {const_cast<char*>(caption.c_str())};
  XTextProperty text{};
  const int converted = Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &text);
  if (converted == Success) {
    XSetWMName(d, window, &text);
    XSetWMIconName(d, window, &text);
  } else {
    for (const Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
      XChangeProperty(d, window, property, TheRuntime().atoms[kUtf8String], 8, PropModeReplace,
                      bytes, size);
    }
  }
  // A partial conversion (characters it could not carry) allocates the text all the same.
  if (text.value) XFree(text.value);
}

// What a window needs only once it is on the screen, given once it has asked to be shown: the
// caption's ICCCM copy needs Xlib's locale tables and the arrow cursor the cursor theme, and
// loading those would cost the start-up more than anything of the window's own.
void FinishAfterMap() {
  Display* d = CurrentDisplay();
  if (TheRuntime().icccmCaption) {
    SetIcccmCaption(MainWindow(), *TheRuntime().icccmCaption);
    TheRuntime().icccmCaption.reset();
  }
  // Over the window the arrow, as on Windows, not the root window's cursor (a cross where no
  // desktop set one).
  const Cursor arrow = XCreateFontCursor(d, XC_left_ptr);
  XDefineCursor(d, MainWindow(), arrow);
  XFreeCursor(d, arrow);  // the window keeps it
}

// The caption as desktops of this century read it at once; the ICCCM copy of a window not yet
// shown waits for FinishAfterMap.
void SetCaption(Window window, const std::string& caption) {
  Display* d = CurrentDisplay();
  const auto* bytes = reinterpret_cast<const unsigned char*>(caption.data());
  const int size = static_cast<int>(caption.size());
  for (const Atom property : {TheRuntime().atoms[kNetWmName], TheRuntime().atoms[kNetWmIconName]}) {
    XChangeProperty(d, window, property, TheRuntime().atoms[kUtf8String], 8, PropModeReplace, bytes,
                    size);
  }
  if (window == MainWindow() && !TheRuntime().finishedAfterMap) {
    TheRuntime().icccmCaption = caption;
  } else {
    SetIcccmCaption(window, caption);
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
    XSetWMNormalHints(CurrentDisplay(), window, size.get());
  }
}

void SetWindowManagerHints(Window window, ScreenPoint origin, int width, int height) {
  Display* d = CurrentDisplay();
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
  Atom deleteWindow = TheRuntime().atoms[kWmDeleteWindow];
  XSetWMProtocols(d, window, &deleteWindow, 1);
  // Move and close only: no sizing, minimising or maximising from the frame.
  const long motif[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove | kMwmFuncClose,
                         kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu, 0, 0};
  XChangeProperty(d, window, TheRuntime().atoms[kMotifWmHints], TheRuntime().atoms[kMotifWmHints],
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
  const long pid = getpid();
  XChangeProperty(d, window, TheRuntime().atoms[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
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
  XChangeProperty(CurrentDisplay(), window, TheRuntime().atoms[kNetWmIcon], XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
}

// The X window is the client area: the window manager adds the frame.
// At another scale than 96 DPI, that area scaled.
UnitBox ClientBox(const UnitDef& def) {
  return ScaleBoxForDpi(
      {0, 0, def.width - 2 * kFrameWidth, def.height - kCaptionHeight - 2 * kFrameWidth},
      TheRuntime().dpi);
}
int ClientWidth(const UnitDef& def) { return std::max(1, ClientBox(def).width); }
int ClientHeight(const UnitDef& def) { return std::max(1, ClientBox(def).height); }

Window CreateMainWindow(const UnitDef& def, const WindowSettings& settings) {
  Display* d = CurrentDisplay();
  const int screen = DefaultScreen(d);
  const int width = ClientWidth(def), height = ClientHeight(def);
  // Placed for good just before it is shown, once the window manager has told its frame.
  const ScreenPoint origin{CentredOrigin(DisplayWidth(d, screen), width),
                           CentredOrigin(DisplayHeight(d, screen), height)};
  XSetWindowAttributes attributes{};
  attributes.background_pixel = x11::PixelOf(d, kButtonFace);
  attributes.event_mask = kMainWindowEvents;
  const Window window =
      XCreateWindow(d, RootWindow(d, screen), origin.x, origin.y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  if (!window) return 0;
  TheRuntime().units[0] = window;
  SetCaption(window, x11::Utf8FromFormBytes(def.text));
  SetWindowManagerHints(window, origin, width, height);
  SetIcon(window, settings);
  return window;
}

// Puts the window itself at `origin`. Static gravity tells the window manager that this is where
// the window goes, not its frame, for the first mapping and for a move alike.
void MoveMainWindow(ScreenPoint origin) {
  const UnitDef& def = TheRuntime().form->units[0];
  SetSizeHints(MainWindow(), origin, ClientWidth(def), ClientHeight(def));
  XMoveWindow(CurrentDisplay(), MainWindow(), origin.x, origin.y);
}

}  // namespace

// As Windows centres a new window: the outer rectangle, frame included, on the monitor the
// system places new windows on. Done before the first mapping with the frame the window manager
// promises, and checked once after it (see CheckCentredOnMap).
void CentreBeforeMapping() {
  Display* d = CurrentDisplay();
  const int screen = DefaultScreen(d);
  const ScreenArea monitor = x11::NewWindowMonitor(d, screen);
  const FrameExtents frame =
      x11::AwaitFrameExtents(d, MainWindow(), RootWindow(d, screen), kMainWindowEvents);
  const UnitDef& def = TheRuntime().form->units[0];
  MoveMainWindow(CentredWithFrame(monitor, ClientWidth(def), ClientHeight(def), frame));
  TheRuntime().centreOnMap = monitor;
}

// Some window managers place a window elsewhere than asked, or frame it otherwise than they
// promised: moved once more, with the frame it has now.
void CheckCentredOnMap() {
  if (!TheRuntime().centreOnMap || !TheRuntime().form) return;
  const ScreenArea monitor = *TheRuntime().centreOnMap;
  TheRuntime().centreOnMap.reset();
  Display* d = CurrentDisplay();
  const Window root = RootWindow(d, DefaultScreen(d));
  const FrameExtents frame = x11::ReadFrameExtents(d, MainWindow()).value_or(FrameExtents{});
  const UnitDef& def = TheRuntime().form->units[0];
  const ScreenPoint wanted = CentredWithFrame(monitor, ClientWidth(def), ClientHeight(def), frame);
  if (x11::RootOrigin(d, MainWindow(), root) != wanted) {
    MoveMainWindow(wanted);
    XFlush(d);
  }
}

// Withdrawn rather than only unmapped, so a window manager lets go of it too.
void HideMainWindow() {
  Display* d = CurrentDisplay();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, MainWindow(), &attributes) && attributes.map_state != IsUnmapped) {
    TheRuntime().hiddenAt = x11::RootOrigin(d, MainWindow(), attributes.root);
  }
  XWithdrawWindow(d, MainWindow(), DefaultScreen(d));
  TheRuntime().shown[0] = false;
}

// Shown where it was hidden: a window manager letting go of a window puts it back by rules of
// its own (one puts the window where its frame was, so each hide and show would move it up by
// the title bar's height).
void ShowMainWindow() {
  Display* d = CurrentDisplay();
  if (!TheRuntime().centred) {
    TheRuntime().centred = true;
    CentreBeforeMapping();
  }
  if (TheRuntime().hiddenAt) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(d, MainWindow(), &attributes) && attributes.map_state == IsUnmapped) {
      MoveMainWindow(*TheRuntime().hiddenAt);
    }
    TheRuntime().hiddenAt.reset();
  }
  XMapRaised(d, MainWindow());
  TheRuntime().shown[0] = true;
  if (!TheRuntime().finishedAfterMap) {
    TheRuntime().finishedAfterMap = true;
    XFlush(d);  // the map request goes first
    FinishAfterMap();
  }
}

namespace {

// A unit as laid out at the desktop's scale; the stock font, which has a face of its own here,
// scales with the rest.
UnitDef UnitAtDpi(const UnitDef& def) {
  UnitDef scaled = ScaledUnit(def, TheRuntime().dpi);
  if (scaled.font.height == 0 && TheRuntime().dpi != kBaseDpi) {
    scaled.font.height = -ScaleForDpi(x11::kStockFontPixels, TheRuntime().dpi);
  }
  return scaled;
}

void StartTimer(UnitId unit, std::int32_t periodMs) {
  TheRuntime().timerPeriodMs[unit] = periodMs > 0 ? periodMs : 0;
  TheRuntime().timerDue[unit] = Clock::now() + std::chrono::milliseconds(periodMs);
}

// Draws a label's face with `text` and has the server show it.
bool PaintLabelFace(UnitId unit, std::string_view text) {
  Display* d = CurrentDisplay();
  const Window window = TheRuntime().units[unit];
  UnitDef def = UnitAtDpi(TheRuntime().form->units[unit]);
  def.text = text;
  // Drawn once; the server repaints it from the pixmap. Without one, button face shows.
  const Pixmap face = x11::RenderLabel(d, window, def, TheRuntime().form->gradient,
                                       TheRuntime().labelFonts.Get(d, def.font));
  if (!face) return false;
  XSetWindowBackgroundPixmap(d, window, face);
  XFreePixmap(d, face);
  return true;
}

bool CreateChild(Window parent, UnitId unit, const UnitDef& formDef) {
  Display* d = CurrentDisplay();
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
    TheRuntime().units[unit] = window;
    PaintLabelFace(unit, formDef.text);
  } else {
    // A timer is only a name for its events: an input-only window that is never shown.
    window =
        XCreateWindow(d, parent, def.left, def.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    if (!window) return false;
    if (def.kind == UnitKind::Timer) StartTimer(unit, def.timerPeriodMs);
  }
  TheRuntime().units[unit] = window;
  return true;
}

}  // namespace

bool BuildWindow(const Form& form) {
  if (form.units.empty() || form.units.size() > kMaxUnits) return false;
  Display* d = CurrentDisplay();
  x11::ErrorTrap trap(d);
  const Window window = CreateMainWindow(form.units[0], form.window);
  if (!window) return false;
  const auto count = static_cast<UnitId>(form.units.size());
  for (UnitId unit = 1; unit < count; ++unit) {
    if (!CreateChild(window, unit, form.units[unit])) return false;
  }
  // Form order is stacking order: the first unit on top, each later one just below the last.
  if (count > 1) XRestackWindows(d, &TheRuntime().units[1], count - 1);
  for (UnitId unit = 1; unit < count; ++unit) {
    if (form.units[unit].kind == UnitKind::Label && form.units[unit].visible) {
      XMapWindow(d, TheRuntime().units[unit]);
      TheRuntime().shown[unit] = true;
    }
  }
  return !trap.Failed();
}

}  // namespace x11

// The backend's own steps, by their short names.
using namespace x11;

void SetVisible(const Form& form, UnitId unit, bool visible) {
  const auto window = static_cast<Window>(UnitHandle(form, unit));
  if (!window) return;
  Display* d = CurrentDisplay();
  if (unit == 0) {
    if (visible) {
      ShowMainWindow();
    } else {
      HideMainWindow();
    }
  } else {
    if (visible) {
      XMapWindow(d, window);
    } else {
      XUnmapWindow(d, window);
    }
    TheRuntime().shown[unit] = visible;
  }
  XFlush(d);
}

// A unit in a hidden window is not shown either, as Windows has it.
bool IsVisible(const Form& form, UnitId unit) {
  if (!UnitHandle(form, unit)) return false;
  return TheRuntime().shown[unit] && TheRuntime().shown[0];
}

void SetUnitText(const Form& form, UnitId unit, std::string_view text) {
  if (!UnitHandle(form, unit) || form.units[unit].kind != UnitKind::Label) return;
  // A mapped window shows its new background only once cleared.
  if (PaintLabelFace(unit, text)) XClearWindow(CurrentDisplay(), TheRuntime().units[unit]);
  XFlush(CurrentDisplay());
}

void SetTimerPeriod(const Form& form, UnitId unit, std::int32_t periodMs) {
  if (!UnitHandle(form, unit) || form.units[unit].kind != UnitKind::Timer) return;
  StartTimer(unit, periodMs);
}

void SetCaptionNote(const Form& form, UnitId window, std::string_view note) {
  const auto handle = static_cast<Window>(UnitHandle(form, window));
  if (!handle) return;
  std::string caption = x11::Utf8FromFormBytes(form.units[window].text);
  caption.append(note);
  SetCaption(handle, caption);
  XFlush(CurrentDisplay());
}

}  // namespace platform
