// Which program has the keyboard focus, read from a real X server with no window manager: the
// focus window's top level gives its class names and, where it names a process of this
// machine, the file name of that process's executable.

// clang-format off
// GoogleTest before Xlib, whose None and Bool macros would break its templates.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/x11/x11.h"
#include "tests/x11/x_client.h"

namespace {

std::string ThisHost() {
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

// A top-level window of the test's own client, with the class "vt-probe", "VT-Probe" and
// the process and machine it names as a program names them.
class ProgramWindow {
 public:
  struct Look {
    bool pid = true;                               // _NET_WM_PID of this process
    std::optional<std::string> host = ThisHost();  // WM_CLIENT_MACHINE
    bool framed = false;  // the named window sits inside an unnamed parent, as in a frame
  };

  ProgramWindow(const xclient::Client& client, const Look& look) : client_(client) {
    Display* d = client.get();
    top_ = XCreateSimpleWindow(d, client.root(), 10, 10, 200, 120, 0, 0, 0);
    named_ = look.framed ? XCreateSimpleWindow(d, top_, 4, 20, 190, 90, 0, 0, 0) : top_;
    inner_ = XCreateSimpleWindow(d, named_, 10, 10, 40, 40, 0, 0, 0);
    XClassHint hint{const_cast<char*>("vt-probe"), const_cast<char*>("VT-Probe")};
    XSetClassHint(d, named_, &hint);
    if (look.pid) {
      const long pid = getpid();
      XChangeProperty(d, named_, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (look.host) {
      std::string host = *look.host;
      char* hosts[] = {host.data()};
      XTextProperty machine{};
      if (XStringListToTextProperty(hosts, 1, &machine)) {
        XSetWMClientMachine(d, named_, &machine);
        XFree(machine.value);
      }
    }
    XSelectInput(d, top_, StructureNotifyMask);
    XMapSubwindows(d, top_);
    XMapSubwindows(d, named_);
    XMapRaised(d, top_);
    for (XEvent e; XWindowEvent(d, top_, StructureNotifyMask, &e), e.type != MapNotify;) {
    }
  }
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;
  ~ProgramWindow() {
    XDestroyWindow(client_.get(), top_);
    client_.Sync();
  }

  Window top() const { return top_; }
  Window inner() const { return inner_; }  // a control inside the named window

 private:
  const xclient::Client& client_;
  Window top_ = 0, named_ = 0, inner_ = 0;
};

class Foreground : public ::testing::Test {
 protected:
  void SetUp() override {
    VT_REQUIRE_DISPLAY();
    ASSERT_TRUE(client_) << "cannot open the display";
    platform::InitRuntime();
  }
  void TearDown() override {
    if (client_) {
      XSetInputFocus(client_.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
      client_.Sync();
    }
    if (platform::x11::CurrentDisplay()) platform::FinishRuntime();
  }

  // Gives `window` the focus (or PointerRoot, None, the root) and checks the server has it so:
  // a focus that did not move would make any answer after it meaningless.
  void Focus(Window window) {
    XSetInputFocus(client_.get(), window, RevertToPointerRoot, CurrentTime);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(client_.get(), &focus, &revert);
    ASSERT_EQ(focus, window) << "the focus did not move; is a window manager running?";
  }

  // The names read, sorted; fails the test when the reading says no window has the focus.
  std::vector<std::string> Names() {
    platform::ForegroundProgram program;
    EXPECT_TRUE(platform::ReadForegroundProgram(program)) << "no program in front";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < program.count; ++i) names.emplace_back(program.Name(i));
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  xclient::Client client_;
};

struct LookCase {
  const char* what;
  ProgramWindow::Look look;
  bool namesExecutable;
};

TEST_F(Foreground, TheFocusedWindowNamesItsClassAndALocalProcessItsExecutable) {
  // The file name the test was started as, which /proc knows as the executable's.
  const std::string executable = program_invocation_short_name;
  const LookCase cases[] = {
      {"a process of this machine", {}, true},
      {"a process of another machine", {.host = "elsewhere.invalid"}, false},
      // Machines whose names only start alike are other machines all the same.
      {"a machine named as this one and more", {.host = ThisHost() + ".lan"}, false},
      {"a machine named as this one cut short",
       {.host = ThisHost().substr(0, ThisHost().size() - 1)},
       false},
      {"no machine named", {.host = std::nullopt}, false},
      {"no process named", {.pid = false}, false},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWindow window(client_, c.look);
    ASSERT_NO_FATAL_FAILURE(Focus(window.top()));
    std::vector<std::string> want{"vt-probe", "VT-Probe"};
    if (c.namesExecutable) want.push_back(executable);
    EXPECT_EQ(Names(), Sorted(want));
  }
}

TEST_F(Foreground, AWindowInsideTheProgramsWindowNamesTheProgram) {
  struct PlaceCase {
    const char* what;
    bool framed;
    Window (ProgramWindow::*focused)() const;
  };
  const PlaceCase cases[] = {
      {"a control inside the window", false, &ProgramWindow::inner},
      {"a frame around the window", true, &ProgramWindow::top},
      {"a control inside a framed window", true, &ProgramWindow::inner},
  };
  const std::vector<std::string> want =
      Sorted({"vt-probe", "VT-Probe", program_invocation_short_name});
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWindow window(client_, {.framed = c.framed});
    ASSERT_NO_FATAL_FAILURE(Focus((window.*c.focused)()));
    EXPECT_EQ(Names(), want);
  }
}

TEST_F(Foreground, WithTheFocusFollowingThePointerTheWindowUnderItIsInFront) {
  ProgramWindow window(client_, {});
  const xclient::Point origin = client_.RootOrigin(window.top());
  XWarpPointer(client_.get(), None, client_.root(), 0, 0, 0, 0, origin.x + 100, origin.y + 100);
  ASSERT_NO_FATAL_FAILURE(Focus(PointerRoot));
  EXPECT_EQ(Names(), Sorted({"vt-probe", "VT-Probe", program_invocation_short_name}));
}

TEST_F(Foreground, NoFocusWindowIsNoProgramInFront) {
  // A window is open, so it is the focus and not the lack of windows that says so.
  ProgramWindow window(client_, {});
  for (const Window focus : {client_.root(), static_cast<Window>(None)}) {
    SCOPED_TRACE(focus == None ? "the focus on None" : "the focus on the root");
    ASSERT_NO_FATAL_FAILURE(Focus(focus));
    platform::ForegroundProgram program;
    program.Add("stale");
    EXPECT_FALSE(platform::ReadForegroundProgram(program));
    EXPECT_EQ(program.count, 0u);
  }
}

}  // namespace
