#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/x11/x11.h"

namespace platform {

namespace x11 {

namespace {

// Signals the loop answers. The end of the session (SIGTERM, SIGHUP, or SIGINT from a terminal)
// closes the window as its close button does, so the program ends in order: no key is left
// down, exit status 0; while a command launched beside the program runs, they go to it instead,
// and its end (SIGCHLD) closes the window. A stop from the terminal (SIGTSTP) first lets go of the
// hotkeys' grabs: a press taking a grab freezes the keyboard until this program answers it, which a
// stopped program never would. A signal handler may only write to a pipe; the loop reads it.
struct LoopSignals {
  int pipe[2] = {-1, -1};  // wakes the loop's poll
  volatile std::sig_atomic_t sessionEnds = 0;
  volatile std::sig_atomic_t stopAsked = 0;
  volatile std::sig_atomic_t childChanged = 0;
  struct sigaction previous[5] = {};
};
constinit LoopSignals loopSignals;
constexpr int kLoopSignals[5] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCHLD};

void OnLoopSignal(int signal) {
  if (signal == SIGTSTP) {
    loopSignals.stopAsked = 1;
  } else if (signal == SIGCHLD) {
    loopSignals.childChanged = 1;
  } else if (x11::CommandRuns()) {
    x11::PassSignalToCommand(signal);
  } else {
    loopSignals.sessionEnds = 1;
  }
  const char byte = 1;
  [[maybe_unused]] const auto written = write(loopSignals.pipe[1], &byte, 1);
}

void CatchLoopSignals() {
  loopSignals.sessionEnds = 0;
  loopSignals.stopAsked = 0;
  // The command may have ended before the loop listened for it.
  loopSignals.childChanged = 1;
  if (pipe2(loopSignals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    loopSignals.pipe[0] = loopSignals.pipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = &OnLoopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 5; ++i) sigaction(kLoopSignals[i], &action, &loopSignals.previous[i]);
}

// Outside the loop the signals do what they did before it.
void ReleaseLoopSignals() {
  if (loopSignals.pipe[0] < 0) return;
  for (int i = 0; i < 5; ++i) sigaction(kLoopSignals[i], &loopSignals.previous[i], nullptr);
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

// Whether the command launched beside the program has ended since the loop last looked.
bool CommandEnded() {
  if (!loopSignals.childChanged) return false;
  loopSignals.childChanged = 0;
  DrainSignalPipe();
  return x11::CommandRuns() && x11::ReapChildren();
}

// Stops as the terminal asked, without a grab left behind, and takes the grabs again on going on.
void StopIfAsked() {
  if (!loopSignals.stopAsked) return;
  loopSignals.stopAsked = 0;
  DrainSignalPipe();
  x11::SuspendHotkeys();
  raise(SIGSTOP);
  x11::RegrabHotkeys();
  XFlush(CurrentDisplay());
}

void OnKeyPress(const XKeyEvent& key) {
  if (key.window == key.root) {
    x11::HandleHotkeyPress(key);
    return;
  }
  // Esc without Ctrl, Shift or Alt closes the window, as its close button does; while the
  // window is being loaded keys go nowhere.
  if (TheRuntime().eventsEnabled && TheRuntime().form && TheRuntime().form->window.escCloses &&
      UnitOf(key.window) >= 0 && XLookupKeysym(const_cast<XKeyEvent*>(&key), 0) == XK_Escape &&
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
  const Click& last = TheRuntime().lastClick;
  const bool isDouble = last.window == click.window && click.time - last.time <= kDoubleClickMs &&
                        std::abs(click.x - last.x) <= kDoubleClickSlop &&
                        std::abs(click.y - last.y) <= kDoubleClickSlop;
  TheRuntime().lastClick = isDouble ? Click{} : click;
  if (!isDouble) return;
  // Client coordinates as Windows reports them: unsigned 16-bit.
  EventArgs args{{click.x & 0xFFFF, click.y & 0xFFFF, ModifierState(button.state)}};
  Raise(unit, Event::DoubleClick, args);
}

void OnClientMessage(const XClientMessageEvent& message) {
  if (TheRuntime().instanceToken && message.window == TheRuntime().instanceToken &&
      message.message_type == TheRuntime().atoms[kShowInstance]) {
    ShowOnRequest();
    return;
  }
  if (message.window == MainWindow() && message.message_type == TheRuntime().atoms[kWmProtocols] &&
      message.format == 32 &&
      static_cast<Atom>(message.data.l[0]) == TheRuntime().atoms[kWmDeleteWindow]) {
    CloseMainWindow();
  }
}

void WaitForEvents() {
  pollfd fds[2] = {{ConnectionNumber(CurrentDisplay()), POLLIN, 0},
                   {loopSignals.pipe[0], POLLIN, 0}};
  const nfds_t count = loopSignals.pipe[0] < 0 ? 1 : 2;
  while (poll(fds, count, NextTimerTimeout()) < 0 && errno == EINTR) {
    if (loopSignals.pipe[0] >= 0) break;  // the signal may be one of ours: look at the pipe
  }
}

}  // namespace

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
        TheRuntime().modifierMasks.reset();
        TheRuntime().keyboardMap.reset();
        x11::RegrabHotkeys();
      }
      break;
    default:
      break;
  }
}

void PumpEvents() {
  Display* d = CurrentDisplay();
  if (!d) return;
  XSync(d, False);
  HandleQueuedEvents();
}

void HandleQueuedEvents() {
  Display* d = CurrentDisplay();
  while (CurrentDisplay() && XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    Handle(event);
  }
}

}  // namespace x11

// The backend's own steps, by their short names.
using namespace x11;

void RunMessageLoop() {
  Display* d = CurrentDisplay();
  if (!d || !MainWindow()) return;
  TheRuntime().loopEntered = true;
  CatchLoopSignals();
  while (!TheRuntime().quit) {
    if (SessionEndSignalled()) {
      CloseMainWindow();
      if (TheRuntime().quit) break;
    }
    if (CommandEnded()) {
      CloseMainWindow();
      if (TheRuntime().quit) break;
    }
    StopIfAsked();
    FireDueTimers();
    if (TheRuntime().quit) break;
    FireDueWake();
    if (TheRuntime().quit) break;
    x11::CheckForegroundIfDue();
    if (TheRuntime().quit) break;
    if (XPending(d) == 0) {
      WaitForEvents();
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    Handle(event);
  }
  ReleaseLoopSignals();
  TheRuntime().exitCode = 0;
}

}  // namespace platform
