/*
 * Catches X errors by request number and reads the keyboard's keycodes and modifier bits. Xlib
 * hands protocol errors to one process-wide handler, which marks each live trap that covers the
 * failing request. Traps are linked through a shared innermost pointer, so they must end in
 * reverse order of creation.
 */
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform::x11 {

namespace {

constinit bool handlerInstalled = false;

}  // namespace

ErrorTrap* ErrorTrap::innermost_ = nullptr;

int ErrorTrap::Record(Display* display, XErrorEvent* error) {
  // No stop at the first match: a request sent inside a nested trap counts as failed for the outer
  // one on the same display too.
  for (ErrorTrap* trap = innermost_; trap; trap = trap->outer_) {
    if (trap->display_ == display && error->serial >= trap->first_) {
      trap->failed_ = true;
      trap->failedRequests_.push_back(error->serial);
    }
  }
  return 0;  // ignored, whether a trap wanted it or not
}

void InstallErrorHandler() {
  if (handlerInstalled) return;
  handlerInstalled = true;
  XSetErrorHandler(&ErrorTrap::Record);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(innermost_) {
  InstallErrorHandler();
  // Anything that failed before this point is not this trap's business: an error is the trap's
  // by its request's number, whenever it arrives, so no round trip is needed to set it apart.
  first_ = NextRequest(display_);
  innermost_ = this;
}

ErrorTrap::~ErrorTrap() { innermost_ = outer_; }

bool ErrorTrap::Failed() {
  // Errors arrive asynchronously: without waiting for the server here, a request still under way
  // would pass as a success.
  XSync(display_, False);
  return failed_;
}

// The range is half-open: with failures 12 and 15, asking for 12 to 15 matches by 12 alone.
// Nothing is synced, so only errors already received count.
bool ErrorTrap::FailedBetween(unsigned long first, unsigned long end) const {
  return std::any_of(failedRequests_.begin(), failedRequests_.end(),
                     [&](unsigned long request) { return request >= first && request < end; });
}

KeyboardMap ReadKeyboardMap(Display* display) {
  KeyboardMap map;
  XDisplayKeycodes(display, &map.first, &map.last);
  // Both ends are included: keycodes 8 to 255 make 248 entries.
  map.syms.reset(XGetKeyboardMapping(display, static_cast<KeyCode>(map.first),
                                     map.last - map.first + 1, &map.perKeycode));
  return map;
}

ModifierMasks ReadModifierMasks(Display* display) {
  ModifierMasks masks;
  const OwnedModifierMap map(XGetModifierMapping(display));
  if (!map) return masks;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
      if (keycode == 0) continue;
      // Row 3 of the map gives 1 << 3 = 8, which is Mod1Mask in an event's state.
      const unsigned bit = 1u << modifier;
      switch (XkbKeycodeToKeysym(display, keycode, 0, 0)) {
        case XK_Alt_L:
        case XK_Alt_R:
          masks.alt |= bit;
          break;
        case XK_Num_Lock:
          masks.numLock |= bit;
          break;
        case XK_Scroll_Lock:
          masks.scrollLock |= bit;
          break;
        case XK_Super_L:
        case XK_Super_R:
          masks.super |= bit;
          break;
        default:
          break;
      }
    }
  }
  return masks;
}

std::int32_t ModifierState(unsigned state, const ModifierMasks& masks) {
  std::int32_t result = 0;
  if (state & ControlMask) result += kModifierCtrl;
  if (state & ShiftMask) result += kModifierShift;
  if (masks.alt && (state & masks.alt)) result += kModifierAlt;
  return result;
}

}  // namespace platform::x11
