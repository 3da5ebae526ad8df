// The end-to-end tests' own X client.
//   helper idle            stays connected until killed, so the server never resets between
//                          the programs a test starts
//   helper target FILE [PRESSES]
//                          a window named "VT X11 Target" (class "vt-target", "VT-Target") that
//                          appends what each key press types to FILE, and the press's keysym
//                          name and a space to PRESSES; prints its window id once it is on the
//                          screen
//   helper hold KEY MS     holds KEY (a keysym name) down for MS milliseconds, auto-repeating
//   helper close WINDOW    asks WINDOW to close, as a window manager's close button does
//   helper game KEYS POLLED
//                          a window named "VT X11 Game" (class "vt-game", "VT-Game") that reads
//                          the keyboard both ways games do: it appends what each key press types
//                          to KEYS, and once every 16 ms frame asks for the keyboard's state and
//                          appends to POLLED the letter of each key that was up at the last frame
//                          and is down now; prints its window id once it is on the screen, and
//                          "late MS" for each frame that looked MS milliseconds after the one
//                          before, over 17
//   helper keysdown        prints the keysym name of every key down now, one a line
//   helper windows FILE    appends "created ID" to FILE for each top-level window any client
//                          creates, and "mark TEXT" each time the root's VT_MARK property is set
//                          to TEXT (xprop -root -f VT_MARK 8s -set VT_MARK TEXT), which tells
//                          the windows created before the mark from those after; prints
//                          "watching" once it is
//   helper burst GAP_MS HOLD_MS KEY...
//                          presses the keys (keysym names), each GAP_MS milliseconds after the
//                          one before, and releases each HOLD_MS milliseconds after its press,
//                          as the server counts time
//   helper grab KEY        grabs KEY (a keysym name) with any modifiers on the root window, as
//                          another program's hotkey would, and holds it until killed; prints
//                          "grabbed" once the server has granted it, or exits with 1 if it did
//                          not
//
// Keys go in through the core keyboard's XTest device, as the trainer's own do. Keys from a real
// keyboard meet the trainer's at the same master keyboard, with its grabs, its freezes and its
// focus; the server here has no keyboard of its own to plug in beside it, and a second master
// device's keys would meet the trainer's nowhere, which would hide what happens when they do.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: helper idle | target FILE [PRESSES] | game KEYS POLLED | hold KEYSYM MS | "
               "close WINDOW"
               " | windows FILE | keysdown | burst GAP_MS HOLD_MS KEYSYM... | grab KEYSYM\n");
  return 2;
}

void Append(const char* path, const char* text, std::size_t size) {
  if (FILE* f = std::fopen(path, "a")) {
    std::fwrite(text, 1, size, f);
    std::fclose(f);
  }
}

// Each kind of window has a class of its own, as two programs would: the trainer can tell the
// game from the target by it.
Window ShowWindow(Display* display, const char* name, const char* resName, const char* resClass) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0,
                                            0, WhitePixel(display, DefaultScreen(display)));
  XStoreName(display, window, name);
  XClassHint hint{const_cast<char*>(resName), const_cast<char*>(resClass)};
  XSetClassHint(display, window, &hint);
  // Its process and machine, as toolkits name them: what ties a window to its process tree.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char* hostList[] = {host};
  XTextProperty machine{};
  if (XStringListToTextProperty(hostList, 1, &machine)) {
    XSetWMClientMachine(display, window, &machine);
    XFree(machine.value);
  }
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  return window;
}

// What a text field would show for a key press: the key's character with Shift and the locks
// applied.
void AppendTyped(XKeyEvent& key, const char* path) {
  char text[8];
  KeySym keysym;
  const int n = XLookupString(&key, text, sizeof text, &keysym, nullptr);
  if (n > 0) Append(path, text, static_cast<std::size_t>(n));
}

void ReportMapped(XEvent& event, Window window) {
  if (event.type != MapNotify) return;
  std::printf("%lu\n", window);
  std::fflush(stdout);
}

int Idle(Display* display) {
  std::printf("connected\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
  return 0;
}

// The keysym a key press means with Shift and the locks applied, e.g. "numbersign" for Shift+3:
// text alone would not tell a letter typed plainly from one typed some other way.
void AppendPress(XKeyEvent& key, const char* path) {
  char text[8];
  KeySym keysym = NoSymbol;
  XLookupString(&key, text, sizeof text, &keysym, nullptr);
  const char* name = XKeysymToString(keysym);
  const std::string entry = std::string(name ? name : "NoSymbol") + " ";
  Append(path, entry.data(), entry.size());
}

int Target(Display* display, const char* path, const char* pressesPath) {
  const Window window = ShowWindow(display, "VT X11 Target", "vt-target", "VT-Target");
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    ReportMapped(event, window);
    if (event.type != KeyPress) continue;
    // The presses first: once the text shows a key, its press is on record too.
    if (pressesPath) AppendPress(event.xkey, pressesPath);
    AppendTyped(event.xkey, path);
  }
  return 0;
}

using Keymap = std::array<char, 32>;

bool IsDown(const Keymap& keys, int keycode) { return (keys[keycode / 8] >> (keycode % 8)) & 1; }

// The letter a key carries on its first level, as a game that reads key states knows its keys;
// 0 for any other key.
char LetterOf(Display* display, int keycode) {
  const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
  return keysym >= XK_a && keysym <= XK_z ? static_cast<char>(keysym) : 0;
}

// One frame's look at the keyboard: the letters whose keys went down since the last one.
void AppendNewlyDown(Display* display, Keymap& last, const char* path) {
  Keymap now{};
  XQueryKeymap(display, now.data());
  std::string letters;
  for (int keycode = 8; keycode < 256; ++keycode) {
    if (!IsDown(now, keycode) || IsDown(last, keycode)) continue;
    if (const char letter = LetterOf(display, keycode)) letters += letter;
  }
  last = now;
  if (!letters.empty()) Append(path, letters.data(), letters.size());
}

// A game's loop: events as they come, and the keyboard's state once a frame whatever comes. A
// look that comes more than a millisecond late (this process was not run in time) is reported
// on stdout as "late MS", MS the time since the look before: a key that was down and up again
// for less than that may have gone unseen, through no fault of the program that pressed it.
int Game(Display* display, const char* keysPath, const char* polledPath) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kFrame = std::chrono::milliseconds(16);
  const Window window = ShowWindow(display, "VT X11 Game", "vt-game", "VT-Game");
  Keymap last{};
  XQueryKeymap(display, last.data());
  auto lastLook = Clock::now();
  auto nextFrame = lastLook + kFrame;
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      ReportMapped(event, window);
      if (event.type == KeyPress) AppendTyped(event.xkey, keysPath);
    }
    auto now = Clock::now();
    if (now >= nextFrame) {
      AppendNewlyDown(display, last, polledPath);
      now = Clock::now();
      const auto sinceLast = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastLook);
      if (sinceLast > kFrame + std::chrono::milliseconds(1)) {
        std::printf("late %lld\n", static_cast<long long>(sinceLast.count()));
        std::fflush(stdout);
      }
      lastLook = now;
      // Frames keep their beat; a late one is not made up for with a burst of them.
      nextFrame = std::max(nextFrame + kFrame, now + std::chrono::milliseconds(1));
      continue;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextFrame - now).count();
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(wait));
  }
  return 0;
}

std::string MarkText(Display* display, Atom mark) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, DefaultRootWindow(display), mark, 0, 1024, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return text;
}

int Windows(Display* display, const char* path) {
  const Atom mark = XInternAtom(display, "VT_MARK", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask | PropertyChangeMask);
  XSync(display, False);
  std::printf("watching\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    std::string line;
    if (event.type == CreateNotify) {
      line = "created " + std::to_string(event.xcreatewindow.window) + "\n";
    } else if (event.type == PropertyNotify && event.xproperty.atom == mark &&
               event.xproperty.state == PropertyNewValue) {
      line = "mark " + MarkText(display, mark) + "\n";
    }
    if (!line.empty()) Append(path, line.data(), line.size());
  }
  return 0;
}

int KeysDown(Display* display) {
  Keymap keys{};
  XQueryKeymap(display, keys.data());
  for (int keycode = 8; keycode < 256; ++keycode) {
    if (!IsDown(keys, keycode)) continue;
    const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    const char* name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
    if (name) {
      std::printf("%s\n", name);
    } else {
      std::printf("keycode %d\n", keycode);
    }
  }
  return 0;
}

// The key goes down on the core keyboard, where a real keyboard's keys and the trainer's meet,
// and is pressed again as the keyboard's auto-repeat would, when that is on: at its repeat delay
// and then at its repeat interval. A press of a key that is down is what the server makes of a
// repeat; made here, the repeats do not depend on whether the server's own survive the keys
// the trainer types through the same device meanwhile, and each restarts the server's delay, so
// it adds none of its own.
int Hold(Display* display, const char* keyName, long ms) {
  const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
  if (!keycode) return Usage();
  XKeyboardState keyboard{};
  XGetKeyboardControl(display, &keyboard);
  const bool repeats = keyboard.global_auto_repeat == AutoRepeatModeOn &&
                       ((keyboard.auto_repeats[keycode / 8] >> (keycode % 8)) & 1);
  long delay = ms, interval = ms;
  if (XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd)) {
    if (repeats && XkbGetControls(display, XkbRepeatKeysMask, xkb) == Success && xkb->ctrls) {
      delay = xkb->ctrls->repeat_delay;
      interval = std::max(1, static_cast<int>(xkb->ctrls->repeat_interval));
    }
    XkbFreeKeyboard(xkb, 0, True);
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XSync(display, False);
  for (long at = delay; at < ms; at += interval) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XSync(display, False);
  }
  std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  XSync(display, False);
  return 0;
}

// The server holds each press back until GAP_MS after it took the one before, so the gaps are
// the server's, whatever the scheduling of this process.
int Burst(Display* display, long gapMs, long holdMs, char** names, int count) {
  if (gapMs < 0 || holdMs < 0 || count < 1) return Usage();
  std::vector<KeyCode> keys;
  for (int i = 0; i < count; ++i) {
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(names[i]));
    if (!keycode) return Usage();
    keys.push_back(keycode);
  }
  const auto downAt = [&](std::size_t i) { return static_cast<long>(i) * gapMs; };
  const auto upAt = [&](std::size_t i) { return downAt(i) + holdMs; };
  // The presses and the releases merged in time order; at the same moment a key that is down
  // comes up before the next goes down.
  std::size_t downs = 0, ups = 0;
  long last = 0;
  while (ups < keys.size()) {
    const bool up = ups < downs && (downs == keys.size() || upAt(ups) <= downAt(downs));
    const std::size_t i = up ? ups++ : downs++;
    const long at = up ? upAt(i) : downAt(i);
    XTestFakeKeyEvent(display, keys[i], up ? False : True, static_cast<unsigned long>(at - last));
    last = at;
  }
  XSync(display, False);
  return 0;
}

int Close(Display* display, const char* windowId) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::strtoul(windowId, nullptr, 0);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

bool grabRefused = false;

int NoteGrabError(Display*, XErrorEvent* error) {
  if (error->request_code == X_GrabKey) grabRefused = true;
  return 0;
}

// The grab is granted or refused only once the server has answered: "grabbed" must not be
// printed before, or the trainer started next could still win the key.
int Grab(Display* display, const char* keyName) {
  const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
  if (!keycode) return Usage();
  XSetErrorHandler(&NoteGrabError);
  XGrabKey(display, keycode, AnyModifier, DefaultRootWindow(display), False, GrabModeAsync,
           GrabModeAsync);
  XSync(display, False);
  if (grabRefused) {
    std::fprintf(stderr, "helper: the server refused the grab of %s\n", keyName);
    return 1;
  }
  std::printf("grabbed\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  // A server whose last client has just gone resets itself and refuses connections meanwhile.
  Display* display = nullptr;
  for (int tries = 0; !(display = XOpenDisplay(nullptr)) && tries < 200; ++tries) usleep(50000);
  if (!display) {
    std::fprintf(stderr, "helper: cannot open the display\n");
    return 1;
  }
  const std::string command = argv[1];
  int result = 2;
  if (command == "idle") {
    result = Idle(display);
  } else if (command == "target" && (argc == 3 || argc == 4)) {
    result = Target(display, argv[2], argc == 4 ? argv[3] : nullptr);
  } else if (command == "hold" && argc == 4) {
    result = Hold(display, argv[2], std::atol(argv[3]));
  } else if (command == "close" && argc == 3) {
    result = Close(display, argv[2]);
  } else if (command == "game" && argc == 4) {
    result = Game(display, argv[2], argv[3]);
  } else if (command == "windows" && argc == 3) {
    result = Windows(display, argv[2]);
  } else if (command == "keysdown" && argc == 2) {
    result = KeysDown(display);
  } else if (command == "burst" && argc >= 5) {
    result = Burst(display, std::atol(argv[2]), std::atol(argv[3]), argv + 4, argc - 4);
  } else if (command == "grab" && argc == 3) {
    result = Grab(display, argv[2]);
  } else {
    result = Usage();
  }
  XCloseDisplay(display);
  return result;
}
