#include <cstdio>

#include "platform/x11/x11.h"

namespace platform {

// The backend's own steps, by their short names.
using namespace x11;

namespace {

Atom InstanceSelection(Display* d) {
  if (d == CurrentDisplay()) return TheRuntime().atoms[kInstanceSelection];
  return XInternAtom(d, InstanceSelectionName(DefaultScreen(d)).text, False);
}

}  // namespace

namespace x11 {

InstanceSelectionName::InstanceSelectionName(int screen) {
  std::snprintf(text, sizeof text, "_VANTROPE_TRAINER_S%d", screen);
}

}  // namespace x11

InstanceClaim ClaimInstance() {
  Display* d = CurrentDisplay();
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
  XFlush(d);  // the server is everyone's again at once
  return owner == None ? InstanceClaim::Claimed : InstanceClaim::HeldElsewhere;
}

bool ShowRunningInstance() {
  Display* d = CurrentDisplay();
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
bool ClaimReplacement() { return false; }
bool ReplaceRunningInstance() { return false; }

}  // namespace platform
