// Which program the user types into: the window manager's active window, or without one the
// focus window's top level, known by its window class and, for a local process that names its
// pid, its executable. Followed through the root window's property changes where a window
// manager announces the active window, and a light look a few times a second.

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/backend.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Often enough that a press a quarter of a second after the focus moved is judged right.
constexpr auto kForegroundCheck = std::chrono::milliseconds(200);
// How far below a window manager's frame the client window is looked for.
constexpr int kMaxFrameDepth = 3;

struct ForegroundWatch {
  WakeCallback callback = nullptr;
  void* context = nullptr;
  Clock::time_point due{};
  Atom activeWindow = None;
  // The last answer, for the focus window it was read from: a window manager moves the focus
  // with the active window, so the same focus means the same program, known in one round trip.
  Window focus = None;
  bool known = false, anyInFront = false;
  ForegroundProgram program;
};
constinit ForegroundWatch watch;

Atom AtomNamed(Display* d, const char* name) { return XInternAtom(d, name, False); }

// One window-valued property of `window`; None when it has none.
Window WindowProperty(Display* d, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) != Success) {
    return None;
  }
  const x11::XMemory<unsigned char> owned{data};
  if (type != XA_WINDOW || format != 32 || count != 1) return None;
  return static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
}

// The active window a running window manager names (one whose check window names itself);
// None without one.
Window ActiveWindow(Display* d, Window root) {
  const Atom check = AtomNamed(d, "_NET_SUPPORTING_WM_CHECK");
  const Window wm = WindowProperty(d, root, check);
  if (wm == None || WindowProperty(d, wm, check) != wm) return None;
  return WindowProperty(d, root, AtomNamed(d, "_NET_ACTIVE_WINDOW"));
}

// The window with the keyboard focus, the one under the pointer where the focus follows it.
Window FocusWindow(Display* d, Window root) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus != PointerRoot) return focus == root ? None : focus;
  Window rootReturn = None, child = None;
  int x, y, wx, wy;
  unsigned mask;
  XQueryPointer(d, root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
  return child;
}

bool HasClass(Display* d, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(d, window, &hint)) return false;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return true;
}

// A window below `window` that names its class, as a client sits inside its frame.
Window ClassedBelow(Display* d, Window window, int depth) {
  if (depth == 0) return None;
  Window rootReturn = None, parent = None, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count)) return None;
  const x11::XMemory<Window> owned{children};
  for (unsigned i = count; i > 0; --i) {  // topmost first
    if (HasClass(d, children[i - 1])) return children[i - 1];
  }
  for (unsigned i = count; i > 0; --i) {
    if (const Window found = ClassedBelow(d, children[i - 1], depth - 1)) return found;
  }
  return None;
}

// The client window `window` belongs to: itself or the nearest ancestor that names its class,
// or, for a frame, the client inside it.
Window ClientOf(Display* d, Window window, Window root) {
  for (Window w = window; w != None && w != root;) {
    if (HasClass(d, w)) return w;
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root) return ClassedBelow(d, w, kMaxFrameDepth);
    w = parent;
  }
  return None;
}

void AddClassNames(Display* d, Window window, ForegroundProgram& program) {
  XClassHint hint{};
  if (!XGetClassHint(d, window, &hint)) return;
  if (hint.res_name) program.Add(hint.res_name);
  if (hint.res_class) program.Add(hint.res_class);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
}

// A process id is only this machine's to look up when the window says it runs here.
bool RunsOnThisMachine(Display* d, Window window) {
  XTextProperty machine{};
  if (!XGetWMClientMachine(d, window, &machine) || !machine.value) return false;
  const x11::XMemory<unsigned char> owned{machine.value};
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) != 0) return false;
  const std::size_t length = std::strlen(host);
  return machine.nitems == length && std::memcmp(machine.value, host, length) == 0;
}

// The file name of the window's executable, and whether it is of the command's tree, for a
// window that names its process on this machine.
void AddProcessFacts(Display* d, Window window, ForegroundProgram& program) {
  unsigned long pid = 0;
  {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, AtomNamed(d, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success) {
      return;
    }
    const x11::XMemory<unsigned char> owned{data};
    if (type != XA_CARDINAL || format != 32 || count != 1) return;
    pid = *reinterpret_cast<const unsigned long*>(data);
  }
  if (pid == 0 || !RunsOnThisMachine(d, window)) return;
  program.ofCommand = x11::DescendsFromCommand(pid);
  char link[64];
  std::snprintf(link, sizeof link, "/proc/%lu/exe", pid);
  char target[PATH_MAX];
  const ssize_t size = readlink(link, target, sizeof target);
  if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return;
  std::string_view path(target, static_cast<std::size_t>(size));
  // A program whose file was replaced while it ran reads " (deleted)" after its name.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.remove_suffix(kDeleted.size());
  program.Add(path.substr(path.rfind('/') + 1));
}

void Notify() {
  watch.due = Clock::now() + kForegroundCheck;
  if (watch.callback) watch.callback(watch.context);
}

}  // namespace

bool ReadForegroundProgram(ForegroundProgram& program) {
  program = ForegroundProgram{};
  Display* d = x11::CurrentDisplay();
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  // The windows may go while they are being asked about: their questions then fail quietly.
  x11::ErrorTrap trap(d);
  const Window focus = FocusWindow(d, root);
  if (watch.known && focus == watch.focus) {
    program = watch.program;
    return watch.anyInFront;
  }
  Window window = ActiveWindow(d, root);
  if (window == None) window = focus;
  const Window client = window == None ? None : ClientOf(d, window, root);
  if (client != None) {
    AddClassNames(d, client, program);
    AddProcessFacts(d, client, program);
  }
  trap.Failed();
  watch.focus = focus;
  watch.known = true;
  watch.anyInFront = client != None;
  watch.program = program;
  return watch.anyInFront;
}

bool ThisProgramElevated() { return false; }

void WatchForeground(WakeCallback callback, void* context) {
  Display* d = x11::CurrentDisplay();
  watch.known = false;
  watch.callback = callback;
  watch.context = context;
  watch.due = Clock::now() + kForegroundCheck;
  if (!d) return;
  // The root window's property changes tell at once when a window manager activates a window.
  watch.activeWindow = AtomNamed(d, "_NET_ACTIVE_WINDOW");
  XSelectInput(d, DefaultRootWindow(d), callback ? PropertyChangeMask : NoEventMask);
  XFlush(d);
}

namespace x11 {

int ForegroundCheckTimeout() {
  if (!watch.callback) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(watch.due - Clock::now()).count();
  return static_cast<int>(left < 0 ? 0 : left);
}

void CheckForegroundIfDue() {
  if (watch.callback && Clock::now() >= watch.due) Notify();
}

void RootPropertyChanged(Atom property) {
  if (!watch.callback || property != watch.activeWindow) return;
  // The window manager may say so before it moves the focus: the names are read afresh.
  watch.known = false;
  Notify();
}

void CheckForegroundNow() {
  if (watch.callback) Notify();
}

}  // namespace x11

}  // namespace platform
