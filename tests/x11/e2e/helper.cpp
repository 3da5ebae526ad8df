// The end-to-end tests' own X client.
//   helper idle            stays connected until killed, so the server never resets between
//                          the programs a test starts
//   helper target FILE     a window named "VT X11 Target" that appends what each key press types
//                          to FILE; prints its window id once it is on the screen
//   helper hold KEY MS     holds KEY (a keysym name) down for MS milliseconds on a keyboard of
//                          its own, so the server's auto-repeat of it goes on while other
//                          clients inject keys through the usual one
//   helper close WINDOW    asks WINDOW to close, as a window manager's close button does

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: helper idle | target FILE | hold KEYSYM MS | close WINDOW\n");
  return 2;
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

int Target(Display* display, const char* path) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0,
                                            0, WhitePixel(display, DefaultScreen(display)));
  XStoreName(display, window, "VT X11 Target");
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::printf("%lu\n", window);
      std::fflush(stdout);
    } else if (event.type == KeyPress) {
      // What a text field would show: the key's character with Shift and the locks applied.
      char text[8];
      KeySym keysym;
      const int n = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
      if (n <= 0) continue;
      if (FILE* f = std::fopen(path, "a")) {
        std::fwrite(text, 1, static_cast<std::size_t>(n), f);
        std::fclose(f);
      }
    }
  }
  return 0;
}

int DeviceId(Display* display, const char* name) {
  int count = 0, id = -1;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(devices[i].name, name) == 0) id = devices[i].deviceid;
  }
  XIFreeDeviceInfo(devices);
  return id;
}

// A second master device brings its own XTest keyboard, whose auto-repeat is its own: the
// trainer's injected keys, which go through the first one, do not cut it short, just as they do
// not stop a real keyboard's.
int Hold(Display* display, const char* keyName, long ms) {
  int opcode, event, error, major = 2, minor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    std::fprintf(stderr, "helper: no XInput 2\n");
    return 1;
  }
  const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
  if (!keycode) return Usage();
  const std::string master = "vt-hold-" + std::to_string(getpid());
  XIAddMasterInfo add{};
  add.type = XIAddMaster;
  add.name = const_cast<char*>(master.c_str());
  add.send_core = True;
  add.enable = True;
  XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
  XSync(display, False);
  const int pointer = DeviceId(display, (master + " pointer").c_str());
  const int keyboard = DeviceId(display, (master + " keyboard").c_str());
  if (pointer < 0 || keyboard < 0) {
    std::fprintf(stderr, "helper: could not add a keyboard\n");
    return 1;
  }
  XISetClientPointer(display, None, pointer);
  XISetFocus(display, keyboard, PointerRoot, CurrentTime);
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XSync(display, False);
  usleep(static_cast<useconds_t>(ms) * 1000);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  XSync(display, False);
  XIRemoveMasterInfo remove{};
  remove.type = XIRemoveMaster;
  remove.deviceid = pointer;
  remove.return_mode = XIFloating;
  XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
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
  } else if (command == "target" && argc == 3) {
    result = Target(display, argv[2]);
  } else if (command == "hold" && argc == 4) {
    result = Hold(display, argv[2], std::atol(argv[3]));
  } else if (command == "close" && argc == 3) {
    result = Close(display, argv[2]);
  } else {
    result = Usage();
  }
  XCloseDisplay(display);
  return result;
}
