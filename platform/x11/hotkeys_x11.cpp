#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform {

namespace {

struct Hotkey {
  std::int32_t id;
  Window window;  // the window the hotkey belongs to; it lapses with it
  KeySym keysym;
  // Every key that carries the keysym; none while the key has no grab (the keymap lost it,
  // another client has it, or it is handed back).
  std::vector<KeyCode> keycodes;
  bool enabled = true;  // false while handed back to the system
};

struct HotkeyService {
  Window receiver = 0;
  std::int32_t nextId = kFirstHotkeyId;
  std::vector<Hotkey> keys;
};
constinit HotkeyService service;

KeySym KeysymOfHotkeyKey(HotkeyKey key) {
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= 0x70 && key <= 0x87) return XK_F1 + (key - 0x70);  // F1-F24
  if (key == 0x20) return XK_space;
  return NoSymbol;
}

// Every combination of the lock modifiers, so a hotkey fires whatever locks are on.
std::vector<unsigned> LockCombinations(const x11::ModifierMasks& masks) {
  std::vector<unsigned> combos{0};
  unsigned seen = 0;
  for (unsigned lock : {static_cast<unsigned>(LockMask), masks.numLock, masks.scrollLock}) {
    if (lock == 0 || (seen & lock)) continue;  // absent, or sharing a modifier with another
    seen |= lock;
    const std::size_t n = combos.size();
    for (std::size_t i = 0; i < n; ++i) combos.push_back(combos[i] | lock);
  }
  return combos;
}

void Ungrab(Display* display, const std::vector<KeyCode>& keycodes,
            const std::vector<unsigned>& locks) {
  const Window root = DefaultRootWindow(display);
  for (const KeyCode keycode : keycodes) {
    for (unsigned lock : locks) XUngrabKey(display, keycode, lock, root);
  }
}

// Every keycode whose keys carry `keysym` in the keyboard's first group, at any level: a keymap
// may put a digit on more than one key, and each of them is the digit to the user.
std::vector<KeyCode> KeycodesOf(Display* display, KeySym keysym) {
  int first = 0, last = 0, perKeycode = 0;
  XDisplayKeycodes(display, &first, &last);
  std::vector<KeyCode> keycodes;
  const x11::XMemory<KeySym> map{
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode)};
  if (!map) return keycodes;
  for (int keycode = first; keycode <= last; ++keycode) {
    const KeySym* syms = map.get() + (keycode - first) * perKeycode;
    for (int level = 0; level < perKeycode; ++level) {
      if (syms[level] == keysym) {
        keycodes.push_back(static_cast<KeyCode>(keycode));
        break;
      }
    }
  }
  return keycodes;
}

// Grabs the key with every lock combination, or with none of them: a combination that another
// client holds makes the whole hotkey refused, as Windows refuses a taken hotkey.
//
// A press that takes the grab freezes the keyboard until HandleHotkeyPress lets go of it. The
// handlers type through the same keyboard the user types on: left running, it would let a hotkey
// pressed while a code is being typed take the grab in the middle of the code, and the rest of
// the code would come to this program instead of the focused window.
std::vector<KeyCode> Grab(Display* display, KeySym keysym, const std::vector<unsigned>& locks) {
  const std::vector<KeyCode> keycodes = KeycodesOf(display, keysym);
  if (keycodes.empty()) return keycodes;
  const Window root = DefaultRootWindow(display);
  x11::ErrorTrap trap(display);
  for (const KeyCode keycode : keycodes) {
    for (unsigned lock : locks) {
      XGrabKey(display, keycode, lock, root, False, GrabModeAsync, GrabModeSync);
    }
  }
  if (!trap.Failed()) return keycodes;
  Ungrab(display, keycodes, locks);
  return {};
}

void Release(Display* display, const Hotkey& key) {
  if (key.keycodes.empty()) return;
  const x11::ModifierMasks masks = x11::CurrentModifierMasks();
  Ungrab(display, key.keycodes, LockCombinations(masks));
}

void ReportHeldElsewhere(KeySym keysym) {
  const char* name = XKeysymToString(keysym);
  std::fprintf(stderr, "vantrope-trainer: key %s is held by another program; its hotkey is off\n",
               name ? name : "?");
  std::fflush(stderr);
}

bool Taken(KeySym keysym) {
  for (const Hotkey& key : service.keys) {
    if (key.keysym == keysym) return true;
  }
  return false;
}

}  // namespace

std::int32_t RegisterHotkey(NativeHandle window, NativeHandle receiver, HotkeyKey key) {
  service.receiver = static_cast<Window>(receiver);
  const std::int32_t id = service.nextId++;
  Display* display = x11::CurrentDisplay();
  const KeySym keysym = KeysymOfHotkeyKey(key);
  if (!display || !window || keysym == NoSymbol) return 0;
  // Any other bit (Windows' no-repeat flag, say) is left out.
  // One program cannot hold the same hotkey twice, as on Windows.
  if (Taken(keysym)) return 0;
  const x11::ModifierMasks masks = x11::CurrentModifierMasks();
  std::vector<KeyCode> keycodes = Grab(display, keysym, LockCombinations(masks));
  if (keycodes.empty()) {
    // The keymap has the key, so the grab failed because another client holds it. Windows
    // refuses such a key without a word; a user here at least learns which one is lost.
    if (XKeysymToKeycode(display, keysym) != 0) ReportHeldElsewhere(keysym);
    return 0;
  }
  service.keys.push_back(Hotkey{id, static_cast<Window>(window), keysym, std::move(keycodes)});
  return id;
}

bool EnableHotkey(std::int32_t id, bool enabled) {
  Display* display = x11::CurrentDisplay();
  Hotkey* hotkey = nullptr;
  for (Hotkey& key : service.keys) {
    if (key.id == id) hotkey = &key;
  }
  if (!display || !hotkey) return false;
  if (hotkey->enabled == enabled) return !hotkey->keycodes.empty();
  hotkey->enabled = enabled;
  if (enabled) {
    const x11::ModifierMasks& masks = x11::CurrentModifierMasks();
    hotkey->keycodes = Grab(display, hotkey->keysym, LockCombinations(masks));
  } else {
    Release(display, *hotkey);
    hotkey->keycodes.clear();
  }
  XFlush(display);
  return !hotkey->keycodes.empty();
}

namespace x11 {

namespace {

// The enabled hotkey a press of `event` is, or null.
const Hotkey* HotkeyPressed(const XKeyEvent& event) {
  const ModifierMasks masks = CurrentModifierMasks();
  const unsigned locks = LockMask | masks.numLock | masks.scrollLock;
  const unsigned state = event.state & ~locks & 0xff;
  for (const Hotkey& key : service.keys) {
    if (key.enabled && state == 0 &&
        std::find(key.keycodes.begin(), key.keycodes.end(), event.keycode) != key.keycodes.end()) {
      return &key;
    }
  }
  return nullptr;
}

}  // namespace

void HandleHotkeyPress(const XKeyEvent& event) {
  Display* display = CurrentDisplay();
  if (!display) return;
  // The program may want the key only while another window has the focus: it looks now, while
  // the press waits, and may hand the key back.
  CheckForegroundNow();
  const Hotkey* hotkey = HotkeyPressed(event);
  if (!hotkey) {
    // Not a press for this program after all: the server delivers it to the focused window as
    // if no grab had taken it.
    XAllowEvents(display, ReplayKeyboard, event.time);
    XFlush(display);
    return;
  }
  // The grab froze the keyboard: the keys that came after the press, the user's and any a
  // handler has injected since, wait in the server, in order. Let go of it before any handler
  // runs. The waiting keys then go where they belong, and a hotkey press among them takes a grab
  // of its own and comes here in turn, with the keys behind it still waiting, so each code comes
  // out whole and in the order of the presses. No other grab of this program can start before
  // this one is released, so the current time releases this one and no other.
  XUngrabKeyboard(display, CurrentTime);
  SendFeedback(service.receiver, hotkey->id, 0);
}

void RegrabHotkeys() {
  Display* display = CurrentDisplay();
  if (!display || service.keys.empty()) return;
  // The new map may have moved both the keys and the lock modifiers, so the old grabs go with
  // every modifier pattern (X only releases grabs of this client) before all are made anew.
  for (const Hotkey& key : service.keys) {
    for (const KeyCode keycode : key.keycodes) {
      XUngrabKey(display, keycode, AnyModifier, DefaultRootWindow(display));
    }
  }
  const ModifierMasks masks = CurrentModifierMasks();
  const std::vector<unsigned> locks = LockCombinations(masks);
  for (Hotkey& key : service.keys) {
    key.keycodes = key.enabled ? Grab(display, key.keysym, locks) : std::vector<KeyCode>{};
  }
}

void SuspendHotkeys() {
  Display* display = CurrentDisplay();
  if (!display) return;
  for (Hotkey& key : service.keys) {
    for (const KeyCode keycode : key.keycodes) {
      XUngrabKey(display, keycode, AnyModifier, DefaultRootWindow(display));
    }
    key.keycodes.clear();
  }
  XSync(display, False);
}

void DropHotkeys(Window window) {
  Display* display = CurrentDisplay();
  std::erase_if(service.keys, [&](const Hotkey& key) {
    if (key.window != window) return false;
    if (display) Release(display, key);
    return true;
  });
}

void ReleaseAllHotkeys() {
  Display* display = CurrentDisplay();
  if (display) {
    for (const Hotkey& key : service.keys) Release(display, key);
  }
  service.keys.clear();
}

}  // namespace x11

}  // namespace platform
