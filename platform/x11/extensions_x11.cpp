// The two extensions the backend asks things of, XTest and RandR, spoken to through Xlib's
// interface for extensions rather than their client libraries: a few requests each, where the
// libraries (libXtst, libXrandr and libXext under them) were three more to load at every start,
// and RandR's asked the server five times before the window could be placed, where three
// requests tell.

#include <cstring>
#include <optional>
#include <vector>

#include "platform/x11/x11.h"

// Last: Xlib's interface for extensions defines more than its own names.
#include <X11/Xlibint.h>
#include <X11/extensions/randr.h>
#include <X11/extensions/randrproto.h>
#include <X11/extensions/xtestconst.h>
#include <X11/extensions/xtestproto.h>

namespace platform::x11 {

namespace {

// A request of `size` bytes in the connection's buffer, every byte zero, for an extension's
// request `minor` under `major`; the caller fills in the rest. Under the display's lock.
template <typename Request>
Request* NewRequest(Display* display, int major, int minor, std::size_t size) {
  auto* request = static_cast<Request*>(_XGetRequest(display, static_cast<CARD8>(minor), size));
  const auto length = request->length;  // in 4-byte words, as _XGetRequest set it
  std::memset(request, 0, size);
  request->reqType = static_cast<CARD8>(major);
  request->length = length;
  return request;
}

// What Xlib's synchronous mode (XSynchronize) asks after each request.
void AfterRequest(Display* display) {
  if (display->synchandler) display->synchandler(display);
}

std::optional<int> MajorOpcode(Display* display, const char* name) {
  int major = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(display, name, &major, &firstEvent, &firstError)) return std::nullopt;
  return major;
}

bool RandrListsMonitors(Display* display, int major) {
  LockDisplay(display);
  auto* request =
      NewRequest<xRRQueryVersionReq>(display, major, X_RRQueryVersion, sz_xRRQueryVersionReq);
  request->randrReqType = X_RRQueryVersion;
  request->majorVersion = 1;
  request->minorVersion = 5;  // the version that lists monitors
  xRRQueryVersionReply reply{};
  const bool answered = _XReply(display, reinterpret_cast<xReply*>(&reply), 0, xTrue);
  UnlockDisplay(display);
  AfterRequest(display);
  return answered &&
         (reply.majorVersion > 1 || (reply.majorVersion == 1 && reply.minorVersion >= 5));
}

// The reply's monitors, each followed by the outputs it is made of; what does not fit is left out.
std::vector<ScreenArea> ParseMonitors(const std::vector<char>& data, CARD32 count) {
  std::vector<ScreenArea> monitors;
  std::size_t at = 0;
  for (CARD32 i = 0; i < count && at + sz_xRRMonitorInfo <= data.size(); ++i) {
    xRRMonitorInfo info;
    std::memcpy(&info, data.data() + at, sz_xRRMonitorInfo);
    at += sz_xRRMonitorInfo + std::size_t{info.noutput} * 4;
    monitors.push_back({info.x, info.y, info.width, info.height, info.primary != 0});
  }
  return monitors;
}

}  // namespace

bool FakeKeyEvent(KeyCode keycode, bool press) {
  Display* display = CurrentDisplay();
  if (!display) return false;
  int& major = TheRuntime().xtestOpcode;
  if (major == 0) major = MajorOpcode(display, XTestExtensionName).value_or(-1);
  if (major < 0) return false;
  LockDisplay(display);
  auto* request =
      NewRequest<xXTestFakeInputReq>(display, major, X_XTestFakeInput, sz_xXTestFakeInputReq);
  request->xtReqType = X_XTestFakeInput;
  request->type = press ? KeyPress : KeyRelease;
  request->detail = keycode;
  request->time = CurrentTime;  // at once, no delay
  UnlockDisplay(display);
  AfterRequest(display);
  return true;
}

std::vector<ScreenArea> ReadMonitors(Display* display, Window root) {
  const std::optional<int> major = MajorOpcode(display, RANDR_NAME);
  if (!major || !RandrListsMonitors(display, *major)) return {};
  LockDisplay(display);
  auto* request =
      NewRequest<xRRGetMonitorsReq>(display, *major, X_RRGetMonitors, sz_xRRGetMonitorsReq);
  request->randrReqType = X_RRGetMonitors;
  request->window = static_cast<CARD32>(root);
  request->get_active = xTrue;
  xRRGetMonitorsReply reply{};
  std::vector<char> data;
  if (_XReply(display, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
    // A screen's monitor list is a few hundred bytes; a length past any real one is not read.
    constexpr CARD32 kMostWords = 64 * 1024;
    if (reply.length <= kMostWords) {
      data.resize(std::size_t{reply.length} * 4);
      _XRead(display, data.data(), static_cast<long>(data.size()));
    } else {
      _XEatDataWords(display, reply.length);
    }
  }
  UnlockDisplay(display);
  AfterRequest(display);
  return ParseMonitors(data, reply.nmonitors);
}

}  // namespace platform::x11
