#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/exit_routine.h"
#include "platform/x11/x11.h"

namespace platform {

namespace x11 {

namespace {
constinit Runtime runtime;
}  // namespace

Runtime& TheRuntime() { return runtime; }

Display* CurrentDisplay() { return TheRuntime().display.get(); }
Window MainWindow() { return TheRuntime().units[0]; }

std::size_t UnitCount() {
  return TheRuntime().form ? std::min(TheRuntime().form->units.size(), kMaxUnits) : 0;
}

UnitId UnitOf(Window window) {
  if (!window) return -1;
  for (std::size_t unit = 0; unit < UnitCount(); ++unit) {
    if (TheRuntime().units[unit] == window) return static_cast<UnitId>(unit);
  }
  return -1;
}

EventResult Raise(UnitId unit, Event event, EventArgs args) {
  return RaiseEvent(TheRuntime().form, TheRuntime().eventsEnabled, unit, event, args);
}

// The window is gone, by our hand or another's: its units and hotkeys go with it, and the loop
// ends if it runs.
void WindowGone() {
  x11::DropHotkeys(MainWindow());
  XFlush(CurrentDisplay());  // the keys are free for others now, not when the process ends
  TheRuntime().units = {};
  TheRuntime().shown = {};
  TheRuntime().lastClick = {};
  if (TheRuntime().loopEntered) TheRuntime().quit = true;
}

void CloseMainWindow() {
  if (!MainWindow() || Refused(Raise(0, Event::CloseQuery))) return;
  XDestroyWindow(CurrentDisplay(), MainWindow());
  WindowGone();
}

bool AllAnswered(Display* display) {
  return LastKnownRequestProcessed(display) + 1 == NextRequest(display);
}

// A handler may have destroyed the window behind the runtime's back, and so may another client:
// either way its DestroyNotify is here once the server has answered everything asked so far.
bool MainWindowAlive() {
  if (!MainWindow()) return false;
  Display* d = CurrentDisplay();
  if (!AllAnswered(d)) XSync(d, False);
  XEvent destroyed;
  if (!XCheckTypedWindowEvent(d, MainWindow(), DestroyNotify, &destroyed)) return true;
  WindowGone();
  return false;
}

[[noreturn]] void FailStartup(const char* why) {
  std::fprintf(stderr, "vantrope-trainer: %s\n", why);
  std::fflush(stderr);
  std::exit(-1);
}

// Handles what is already queued while events are off, so nothing reaches a handler.
void DispatchWaiting() {
  Display* d = CurrentDisplay();
  if (!d) return;
  const bool enabled = TheRuntime().eventsEnabled;
  TheRuntime().eventsEnabled = false;
  if (!AllAnswered(d)) XSync(d, False);
  x11::HandleQueuedEvents();
  TheRuntime().eventsEnabled = enabled;
}

const ModifierMasks& CurrentModifierMasks() {
  if (!TheRuntime().modifierMasks)
    TheRuntime().modifierMasks =
        CurrentDisplay() ? ReadModifierMasks(CurrentDisplay()) : ModifierMasks{};
  return *TheRuntime().modifierMasks;
}

const KeyboardMap& CurrentKeyboardMap() {
  std::optional<KeyboardMap>& map = TheRuntime().keyboardMap;
  if (!map) {
    if (Display* d = CurrentDisplay()) {
      map.emplace(ReadKeyboardMap(d));
    } else {
      map.emplace();
    }
  }
  return *map;
}

std::int32_t SendFeedback(Window receiver, std::int32_t first, std::int32_t second) {
  const UnitId unit = UnitOf(receiver);
  if (unit < 0) return 0;
  return Raise(unit, Event::Feedback, EventArgs{{first, second, 0}}).value_or(0);
}

}  // namespace x11

// The backend's own steps, by their short names.
using namespace x11;

void InitRuntime() {
  x11::InstallErrorHandler();
  if (!TheRuntime().display) TheRuntime().display.reset(XOpenDisplay(nullptr));
  // Without a display there is nothing to show: the start-up failure, before anything else.
  if (!TheRuntime().display) {
    // Said so the user can act on it: started outside a desktop session (ssh, a service, a
    // console), DISPLAY is unset; named, the display's server is gone or turns this user away.
    const char* named = XDisplayName(nullptr);
    if (!named || !*named) {
      x11::FailStartup(
          "no X display to show the window on: DISPLAY is not set (or is empty). Start the "
          "trainer from a desktop session, or set DISPLAY to the display to use (e.g. "
          "DISPLAY=:0).");
    }
    char why[512];
    std::snprintf(why, sizeof why,
                  "cannot open the X display \"%s\" that DISPLAY names: no X server runs there, "
                  "or it does not let this user in. Check that the desktop session is running "
                  "and that DISPLAY names it.",
                  named);
    x11::FailStartup(why);
  }
  x11::InstanceSelectionName selection(DefaultScreen(CurrentDisplay()));
  std::array<char*, kAtomCount> names{};
  for (int i = 0; i < kAtomCount; ++i) names[i] = const_cast<char*>(kAtomNames[i]);
  names[kInstanceSelection] = selection.text;
  XInternAtoms(CurrentDisplay(), names.data(), kAtomCount, False, TheRuntime().atoms.data());
  TheRuntime().modifierMasks.reset();
  TheRuntime().keyboardMap.reset();
  TheRuntime().dpi = x11::DpiFromResources(XResourceManagerString(CurrentDisplay()));
}

void LoadStartupWindow(const Form& form) {
  if (!CurrentDisplay()) FailStartup("the runtime has no display");
  TheRuntime().form = &form;
  TheRuntime().units = {};
  TheRuntime().shown = {};
  TheRuntime().lastClick = {};
  TheRuntime().loopEntered = false;
  TheRuntime().quit = false;
  TheRuntime().eventsEnabled = false;
  TheRuntime().centreOnMap.reset();
  TheRuntime().centred = false;
  TheRuntime().hiddenAt.reset();
  // What an earlier window of this connection caused may still be on its way: it is handled
  // with events off. Before the first window there is nothing to wait for.
  if (TheRuntime().hadWindow) DispatchWaiting();
  TheRuntime().hadWindow = true;
  if (!BuildWindow(form)) {
    if (MainWindow()) XDestroyWindow(CurrentDisplay(), MainWindow());
    FailStartup("the start-up window could not be loaded");
  }
  DispatchWaiting();
  TheRuntime().eventsEnabled = true;

  Raise(0, Event::Created);
  // A window that starts hidden is centred when it is first shown, on the monitor it goes to then.
  if (MainWindowAlive() && form.units[0].visible) ShowMainWindow();
  XSync(CurrentDisplay(), False);
}

int FinishRuntime() {
  WatchForeground(nullptr, nullptr);
  TheRuntime().eventsEnabled = false;
  TheRuntime().form = nullptr;
  RunExitRoutineOnce();
  TheRuntime().wake = {};
  x11::ReleaseAllHotkeys();
  if (CurrentDisplay() && MainWindow()) XDestroyWindow(CurrentDisplay(), MainWindow());
  // Let go of the token before the connection closes, not whenever the server notices: a start
  // right after this one ends must find no instance running.
  if (CurrentDisplay() && TheRuntime().instanceToken) {
    XDestroyWindow(CurrentDisplay(), TheRuntime().instanceToken);
    XSync(CurrentDisplay(), False);
  }
  TheRuntime().instanceToken = 0;
  TheRuntime().units = {};
  TheRuntime().shown = {};
  TheRuntime().loopEntered = false;
  TheRuntime().labelFonts.Close();
  TheRuntime().icccmCaption.reset();
  TheRuntime().finishedAfterMap = false;
  TheRuntime().display.reset();  // the server frees whatever else the connection held
  TheRuntime().hadWindow = false;
  TheRuntime().modifierMasks.reset();
  TheRuntime().keyboardMap.reset();
  return TheRuntime().exitCode;
}

void ShowNotice(Notice kind, std::string_view, std::string_view text) {
  std::FILE* stream = kind == Notice::Error ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
  std::fflush(stream);
}

NativeHandle UnitHandle(const Form& form, UnitId unit) {
  if (&form != TheRuntime().form || unit < 0 || static_cast<std::size_t>(unit) >= UnitCount())
    return 0;
  return static_cast<NativeHandle>(TheRuntime().units[unit]);
}

}  // namespace platform
