#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <span>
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
  std::uint8_t modifiers;  // kModifierCtrl and the rest, as registered
  // Every key that carries the keysym; none while the key has no grab (the keymap lost it or
  // the modifier map its modifiers, another client has it, or it is handed back).
  std::vector<KeyCode> keycodes;
  unsigned mask = 0;    // the modifier state the keycodes are grabbed with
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
  if (key >= 0x60 && key <= 0x69) return XK_KP_0 + (key - 0x60);
  if (key >= 0x70 && key <= 0x87) return XK_F1 + (key - 0x70);  // F1-F24
  if (key == 0x20) return XK_space;
  return NoSymbol;
}

unsigned LockMasks(const x11::ModifierMasks& masks) {
  return LockMask | masks.numLock | masks.scrollLock;
}

// The modifier state a hotkey's press has, the locks aside; none when the modifier map gives a
// wanted modifier no bit, or only one a lock shares, since such a press cannot be told apart.
std::optional<unsigned> StateOf(std::uint8_t modifiers, const x11::ModifierMasks& masks) {
  struct Bit {
    std::uint8_t modifier;
    unsigned mask;
  };
  const Bit bits[] = {{kModifierCtrl, ControlMask},
                      {kModifierShift, ShiftMask},
                      {kModifierAlt, masks.alt},
                      {kModifierWin, masks.super}};
  unsigned state = 0;
  for (const Bit& bit : bits) {
    if (!(modifiers & bit.modifier)) continue;
    if (bit.mask == 0 || (bit.mask & LockMasks(masks))) return std::nullopt;
    state |= bit.mask;
  }
  return state;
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

void Ungrab(Display* display, const std::vector<KeyCode>& keycodes, unsigned state,
            const std::vector<unsigned>& locks) {
  const Window root = DefaultRootWindow(display);
  for (const KeyCode keycode : keycodes) {
    for (unsigned lock : locks) XUngrabKey(display, keycode, state | lock, root);
  }
}

// Every keycode whose keys carry `keysym` in the keyboard's first group, at any level: a keymap
// may put a digit on more than one key, and each of them is the digit to the user. A keypad
// digit sits on its key's Num Lock level, so the key is taken whether Num Lock is on or not, as
// the lock keys are set aside for every other hotkey.
std::vector<KeyCode> KeycodesOf(KeySym keysym) {
  std::vector<KeyCode> keycodes;
  const x11::KeyboardMap& map = x11::CurrentKeyboardMap();
  if (!map.syms) return keycodes;
  for (int keycode = map.first; keycode <= map.last; ++keycode) {
    const KeySym* syms = map.syms.get() + (keycode - map.first) * map.perKeycode;
    for (int level = 0; level < map.perKeycode; ++level) {
      if (syms[level] == keysym) {
        keycodes.push_back(static_cast<KeyCode>(keycode));
        break;
      }
    }
  }
  return keycodes;
}

// A hotkey's grabs, asked for and not answered yet: the requests numbered from `first` up to
// `end` are its grabs.
struct AskedGrab {
  std::vector<KeyCode> keycodes;
  unsigned state = 0;
  unsigned long first = 0, end = 0;
};

// Asks for the hotkey's key with its modifiers and every lock combination, without waiting for
// the answer; none when the keymap or the modifier map leave no way to have it.
//
// A press that takes the grab freezes the keyboard until HandleHotkeyPress lets go of it. The
// handlers type through the same keyboard the user types on: left running, it would let a hotkey
// pressed while a code is being typed take the grab in the middle of the code, and the rest of
// the code would come to this program instead of the focused window.
std::optional<AskedGrab> AskGrab(Display* display, const Hotkey& key,
                                 const x11::ModifierMasks& masks,
                                 const std::vector<unsigned>& locks) {
  const std::optional<unsigned> state = StateOf(key.modifiers, masks);
  if (!state) return std::nullopt;
  AskedGrab asked{KeycodesOf(key.keysym), *state, NextRequest(display), 0};
  if (asked.keycodes.empty()) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  for (const KeyCode keycode : asked.keycodes) {
    for (unsigned lock : locks) {
      XGrabKey(display, keycode, *state | lock, root, False, GrabModeAsync, GrabModeSync);
    }
  }
  asked.end = NextRequest(display);
  return asked;
}

// Grabs each enabled hotkey of `keys` or not at all, waiting once for the server's answer to all
// of them: a combination that another client holds makes the whole hotkey refused, as Windows
// refuses a taken hotkey, and the grabs it did get go again. A hotkey that cannot be had is left
// without keycodes.
void GrabEach(Display* display, std::span<Hotkey> keys) {
  const x11::ModifierMasks masks = x11::CurrentModifierMasks();
  const std::vector<unsigned> locks = LockCombinations(masks);
  x11::ErrorTrap trap(display);
  std::vector<std::optional<AskedGrab>> asked;
  for (Hotkey& key : keys) {
    key.keycodes.clear();
    asked.push_back(key.enabled ? AskGrab(display, key, masks, locks) : std::nullopt);
  }
  if (std::none_of(asked.begin(), asked.end(), [](const auto& a) { return a.has_value(); })) return;
  const bool anyRefused = trap.Failed();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!asked[i]) continue;
    if (anyRefused && trap.FailedBetween(asked[i]->first, asked[i]->end)) {
      Ungrab(display, asked[i]->keycodes, asked[i]->state, locks);
      continue;
    }
    keys[i].keycodes = std::move(asked[i]->keycodes);
    keys[i].mask = asked[i]->state;
  }
  // What was let go is free for others when this returns.
  if (anyRefused) XSync(display, False);
}

void Release(Display* display, Hotkey& key) {
  if (key.keycodes.empty()) return;
  const x11::ModifierMasks masks = x11::CurrentModifierMasks();
  Ungrab(display, key.keycodes, key.mask, LockCombinations(masks));
  key.keycodes.clear();
}

bool Among(std::span<const Hotkey> keys, KeySym keysym, std::uint8_t modifiers) {
  return std::any_of(keys.begin(), keys.end(), [&](const Hotkey& key) {
    return key.keysym == keysym && key.modifiers == modifiers;
  });
}

}  // namespace

void RegisterHotkeys(NativeHandle window, NativeHandle receiver,
                     std::span<const HotkeyChord> chords, std::span<std::int32_t> ids) {
  service.receiver = static_cast<Window>(receiver);
  Display* display = x11::CurrentDisplay();
  std::vector<Hotkey> asked;
  std::vector<std::size_t> askedFor;  // the chord each asked hotkey is
  for (std::size_t i = 0; i < chords.size(); ++i) {
    ids[i] = 0;
    const std::int32_t id = service.nextId++;
    const KeySym keysym = KeysymOfHotkeyKey(chords[i].key);
    if (!display || !window || keysym == NoSymbol) continue;
    // Bits that name no modifier are left out, so they cannot make two registrations differ.
    const std::uint8_t modifiers =
        chords[i].modifiers & (kModifierCtrl | kModifierShift | kModifierAlt | kModifierWin);
    // One program cannot hold the same hotkey twice, as on Windows.
    if (Among(service.keys, keysym, modifiers) || Among(asked, keysym, modifiers)) continue;
    asked.push_back(Hotkey{id, static_cast<Window>(window), keysym, modifiers, {}});
    askedFor.push_back(i);
  }
  if (asked.empty()) return;
  GrabEach(display, asked);
  // Refused without a word: the caller tells the user which keys it could not have.
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (asked[k].keycodes.empty()) continue;
    ids[askedFor[k]] = asked[k].id;
    service.keys.push_back(std::move(asked[k]));
  }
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
    GrabEach(display, {hotkey, 1});
  } else {
    Release(display, *hotkey);
    // Handed back once the server has let go, not when it gets to it: a press that comes in
    // between would still be taken.
    XSync(display, False);
  }
  return !hotkey->keycodes.empty();
}

namespace x11 {

namespace {

// The enabled hotkey a press of `event` is, or null.
const Hotkey* HotkeyPressed(const XKeyEvent& event) {
  const ModifierMasks masks = CurrentModifierMasks();
  const unsigned state = event.state & ~LockMasks(masks) & 0xff;
  for (const Hotkey& key : service.keys) {
    if (key.enabled && state == key.mask &&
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
  GrabEach(display, service.keys);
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
  std::erase_if(service.keys, [&](Hotkey& key) {
    if (key.window != window) return false;
    if (display) Release(display, key);
    return true;
  });
}

void ReleaseAllHotkeys() {
  Display* display = CurrentDisplay();
  if (display) {
    for (Hotkey& key : service.keys) Release(display, key);
  }
  service.keys.clear();
}

}  // namespace x11

}  // namespace platform
