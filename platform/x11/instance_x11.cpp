#include <cstdio>

#include "platform/x11/runtime_x11.h"

namespace platform {

// The backend's own steps, by their short names.
using namespace x11;

namespace {

Atom InstanceSelection(Display* d) {
  char name[48];
  std::snprintf(name, sizeof name, "_VANTROPE_TRAINER_S%d", DefaultScreen(d));
  return XInternAtom(d, name, False);
}

}  // namespace

InstanceClaim ClaimInstance() {
  Display* d = Connection();
  if (!d) return InstanceClaim::Claimed;
  const Atom selection = InstanceSelection(d);
  // Looked at and taken in one go, so two starts at once cannot both find it free.
  XGrabServer(d);
  const Window owner = XGetSelectionOwner(d, selection);
  if (owner == None) {
    TheRuntime().instanceToken = XCreateWindow(d, DefaultRootWindow(d), -1, -1, 1, 1, 0, 0,
                                               InputOnly, CopyFromParent, 0, nullptr);
    XSetSelectionOwner(d, selection, TheRuntime().instanceToken, CurrentTime);
  }
  XUngrabServer(d);
  XSync(d, False);
  return owner == None ? InstanceClaim::Claimed : InstanceClaim::HeldElsewhere;
}

bool ShowRunningInstance() {
  Display* d = Connection();
  if (!d) return false;
  const Window owner = XGetSelectionOwner(d, InstanceSelection(d));
  if (owner == None) return false;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = owner;
  request.xclient.message_type = TheRuntime().atoms[kShowInstance];
  request.xclient.format = 32;
  x11::ErrorTrap trap(d);
  XSendEvent(d, owner, False, NoEventMask, &request);
  return !trap.Failed();
}

// X11 has no elevation: every trainer of a desktop has the same rights, and none replaces another.
std::optional<bool> RunningInstanceElevated() { return false; }
bool ReplaceRunningInstance() { return false; }

}  // namespace platform
