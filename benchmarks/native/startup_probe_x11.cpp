// Starts native X11 programs and watches the root window for theirs: the time from just before
// fork to the window being mapped (and viewable), or the program's peak resident memory once its
// window is up. Each program is then asked to close as a window manager would ask it, and
// killed if it does not go.
//
//   startup_probe_x11 time   RUNS  LABEL NAME EXE [LABEL NAME EXE]...
//       one unreported warm-up start each, then RUNS rounds, the programs taken in turn;
//       prints "startup LABEL VISIBLE_MS CREATED_MS" per start
//   startup_probe_x11 memory RUNS  LABEL NAME EXE [LABEL NAME EXE]...
//       prints "memory LABEL VMHWM_KB VMRSS_KB FONTS" per start, half a second after the window
//       shows; FONTS names the font files the process has mapped, comma-separated ("-": none);
//       then "modules LABEL NAME:KB,..." with what each shared library has resident
//
// NAME is looked for in the window's _NET_WM_NAME (UTF-8), else in its WM_NAME bytes: a window
// may give its ICCCM name only after it asked to be shown, and compound text carries the
// caption's ASCII part as is.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Program {
  const char* label;
  const char* name;
  const char* exe;
};

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool NameMatches(Display* d, Window w, const char* name) {
  static const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
  XTextProperty text{};
  if (!XGetTextProperty(d, w, &text, netWmName) || !text.value) {
    if (!XGetWMName(d, w, &text) || !text.value) return false;
  }
  const bool found = memmem(text.value, text.nitems, name, std::strlen(name)) != nullptr;
  XFree(text.value);
  return found;
}

// False for a window gone meanwhile too: the probe ignores errors (see main).
bool ShownAndNamed(Display* d, Window w, const char* name) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable &&
         NameMatches(d, w, name);
}

// Waits for the next event until the deadline; false on timeout.
bool NextEvent(Display* d, XEvent* event, double deadline) {
  while (!XPending(d)) {
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
  XNextEvent(d, event);
  return true;
}

void Drain(Display* d) {
  XSync(d, False);
  while (XPending(d)) {
    XEvent event;
    XNextEvent(d, &event);
  }
}

long StatusKb(pid_t pid, const char* field) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
      kb = std::strtol(line + n + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

// The font files mapped into the process: the fonts it has actually loaded, not just looked up.
std::string MappedFonts(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/maps";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "-";
  std::vector<std::string> fonts;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    const char* file = std::strstr(line, "/fonts/");
    if (!file || std::strstr(line, "/fontconfig/")) continue;
    std::string name = std::strrchr(file, '/') + 1;
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    bool seen = false;
    for (const std::string& known : fonts) seen = seen || known == name;
    if (!seen) fonts.push_back(name);
  }
  std::fclose(f);
  std::string out;
  for (const std::string& name : fonts) out += (out.empty() ? "" : ",") + name;
  return out.empty() ? "-" : out;
}

// What each shared library has resident, "name:KB" comma-separated: the extra memory of one
// program over another traced to what it loads.
std::string ModulesKb(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/smaps";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "-";
  std::vector<std::pair<std::string, long>> modules;
  std::string current;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long from = 0, to = 0;
    char file[512] = "";
    if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %511s", &from, &to, file) >= 2) {
      const char* slash = std::strrchr(file, '/');
      current = std::strstr(file, ".so") ? std::string(slash ? slash + 1 : file) : "";
      continue;
    }
    long kb = 0;
    if (current.empty() || std::sscanf(line, "Rss: %ld kB", &kb) != 1) continue;
    bool found = false;
    for (auto& [name, total] : modules) {
      if (name == current) {
        total += kb;
        found = true;
      }
    }
    if (!found) modules.emplace_back(current, kb);
  }
  std::fclose(f);
  std::string out;
  for (const auto& [name, kb] : modules) {
    out += (out.empty() ? "" : ",") + name + ":" + std::to_string(kb);
  }
  return out.empty() ? "-" : out;
}

bool Reaped(pid_t pid, double deadline) {
  for (;;) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    if (NowMs() >= deadline) return false;
    usleep(2000);
  }
}

// Asks politely, then insists; returns once the process is gone and its window destroyed.
void End(Display* d, pid_t pid, Window window) {
  if (window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &message);
    XFlush(d);
  }
  if (!Reaped(pid, NowMs() + 3000)) {
    std::fprintf(stderr, "pid %d ignored WM_DELETE_WINDOW: killed\n", static_cast<int>(pid));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // The next start must not see this one's window still on its way out.
  const double deadline = NowMs() + 2000;
  XEvent event;
  while (window && NextEvent(d, &event, deadline)) {
    if (event.type == DestroyNotify && event.xdestroywindow.window == window) break;
  }
}

// One start: true with the figures filled in once the window shows.
bool RunOnce(Display* d, const Program& p, bool memory, std::string* line) {
  Drain(d);
  std::vector<std::pair<Window, double>> created;
  const double t0 = NowMs();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Goes down with the probe, whatever kills it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // "NAME=VALUE PATH" starts PATH with NAME set in its environment.
    const char* exe = p.exe;
    if (const char* space = std::strchr(exe, ' '); space && std::memchr(exe, '=', space - exe)) {
      const std::string assignment(exe, space);
      const std::size_t equals = assignment.find('=');
      setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
      exe = space + 1;
    }
    execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  Window window = 0;
  double visible = 0, made = -1;
  const double deadline = t0 + 20000;
  XEvent event;
  const auto take = [&](Window shown) {
    visible = NowMs() - t0;
    window = shown;
    for (const auto& [w, ms] : created) {
      if (w == window) made = ms;
    }
  };
  while (!window && NextEvent(d, &event, deadline)) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(d)) {
      const Window w = event.xcreatewindow.window;
      created.emplace_back(w, NowMs() - t0);
      // A window manager maps the window inside its frame, where the root does not see it: the
      // window's own structure events tell, and one shown already by then is taken as it is.
      XSelectInput(d, w, StructureNotifyMask);
      if (ShownAndNamed(d, w, p.name)) take(w);
    } else if (event.type == MapNotify && ShownAndNamed(d, event.xmap.window, p.name)) {
      take(event.xmap.window);
    }
  }
  if (!window) {
    std::fprintf(stderr, "%s: no window named %s\n", p.exe, p.name);
    End(d, pid, 0);
    return false;
  }
  char text[512];
  if (memory) {
    usleep(500 * 1000);  // painted and settled
    std::snprintf(text, sizeof text, "memory %s %ld %ld %s", p.label, StatusKb(pid, "VmHWM"),
                  StatusKb(pid, "VmRSS"), MappedFonts(pid).c_str());
    *line = std::string(text) + "\nmodules " + p.label + " " + ModulesKb(pid);
  } else {
    std::snprintf(text, sizeof text, "startup %s %.3f %.3f", p.label, visible, made);
    *line = text;
  }
  End(d, pid, window);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 3) % 3 != 0) {
    std::fprintf(stderr, "usage: %s time|memory RUNS LABEL NAME EXE [LABEL NAME EXE]...\n",
                 argv[0]);
    return 2;
  }
  const bool memory = std::strcmp(argv[1], "memory") == 0;
  const int runs = std::atoi(argv[2]);
  std::vector<Program> programs;
  for (int i = 3; i + 2 < argc; i += 3) programs.push_back({argv[i], argv[i + 1], argv[i + 2]});

  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "cannot open display\n");
    return 1;
  }
  // Windows come and go while the probe looks at them.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  std::string line;
  if (!memory) {
    // Page cache and the X server's first-client work are not what is measured.
    for (const Program& p : programs) {
      if (!RunOnce(d, p, false, &line)) return 1;
    }
  }
  for (int run = 0; run < runs; ++run) {
    for (const Program& p : programs) {
      if (!RunOnce(d, p, memory, &line)) return 1;
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  XCloseDisplay(d);
  return 0;
}
