#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

#include "platform/keyboard.h"
#include "platform/x11/handles.h"
#include "platform/x11/x11.h"

namespace platform {

namespace {

// The keysym that types a character: Latin-1 characters are their own keysyms, and the few
// control characters a text may hold have keys of their own.
KeySym KeysymOfCharacter(unsigned char ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return XK_Return;
    case '\t':
      return XK_Tab;
    case '\b':
      return XK_BackSpace;
    case 0x1b:
      return XK_Escape;
    default:
      return (ch >= 0x20 && ch < 0x7f) || ch >= 0xa0 ? ch : NoSymbol;
  }
}

}  // namespace

namespace x11 {

std::optional<LayoutKey> LayoutKeyFor(char ch) {
  Display* display = CurrentDisplay();
  const KeySym keysym = KeysymOfCharacter(static_cast<unsigned char>(ch));
  if (!display || keysym == NoSymbol) return std::nullopt;
  // A capital is looked up by its lower-case letter: that is the key that carries it.
  KeySym lower = keysym, upper = keysym;
  XConvertCase(keysym, &lower, &upper);
  const KeyCode keycode = XKeysymToKeycode(display, lower);
  if (keycode == 0) return std::nullopt;
  return LayoutKey{keycode, XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym};
}

}  // namespace x11

std::optional<Key> KeyFor(char ch) {
  const std::optional<x11::LayoutKey> key = x11::LayoutKeyFor(ch);
  // No key types it: nothing is sent.
  if (!key) return std::nullopt;
  // Only the keycode: a capital goes out as its plain letter key, without Shift. XTest sends
  // the keycode itself, which is what scan-code readers see, so there is no scan code to add.
  return Key{key->keycode, 0};
}

namespace {

// The level of the current group that carries `keysym` on `keycode`: 0 plain, 1 Shift, 2 AltGr,
// 3 both; -1 for none of them.
int LevelOf(Display* display, KeyCode keycode, unsigned group, KeySym keysym) {
  for (int level = 0; level < 4; ++level) {
    if (XkbKeycodeToKeysym(display, keycode, group, level) == keysym) return level;
  }
  return -1;
}

// The key that types `keysym` in the keyboard's current group, and its level there; the lowest
// level wins, so a character on a plain key is never typed with Shift.
struct KeyOnLevel {
  KeyCode keycode = 0;
  int level = -1;
};
KeyOnLevel FindKey(Display* display, KeySym keysym) {
  XkbStateRec state{};
  const unsigned group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  KeyOnLevel found;
  for (int keycode = first; keycode <= last; ++keycode) {
    const int level = LevelOf(display, static_cast<KeyCode>(keycode), group, keysym);
    if (level >= 0 && (found.level < 0 || level < found.level)) {
      found = {static_cast<KeyCode>(keycode), level};
      if (level == 0) break;
    }
  }
  return found;
}

// The key's code is its keycode.
void SendKeyEvent(Display* display, Key key, bool up) {
  XTestFakeKeyEvent(display, key.code, up ? False : True, CurrentTime);
  // Out now, not whenever the loop next waits: a key goes out when it is pressed.
  XFlush(display);
}

// The key whose auto-repeat is off while it is held; 0 for none.
constinit KeyCode repeatSuspended = 0;

void SetAutoRepeat(Display* display, KeyCode keycode, bool on) {
  XKeyboardControl control{};
  control.key = keycode;
  control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
  XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
}

bool Repeats(Display* display, KeyCode keycode) {
  XKeyboardState state{};
  XGetKeyboardControl(display, &state);
  return state.global_auto_repeat == AutoRepeatModeOn &&
         (state.auto_repeats[keycode / 8] >> (keycode % 8)) & 1;
}

}  // namespace

// Pressed and released back to back, a key has no time to repeat. All of them are written
// before one flush, so the server takes them in one go. The server refuses no key a client
// injects.
std::size_t InjectKeyStrokes(std::span<const KeyStroke> strokes) {
  Display* display = x11::CurrentDisplay();
  if (!display) return 0;
  for (const KeyStroke& stroke : strokes) {
    if (stroke.key.code != 0) {
      XTestFakeKeyEvent(display, stroke.key.code, stroke.up ? False : True, CurrentTime);
    }
  }
  XSync(display, False);
  return strokes.size();
}

// Asked of the server, not followed from events: a modifier the user went down on before this
// program started, or while another window had the keyboard, is held all the same.
std::size_t HeldModifierKeys(std::uint8_t modifiers, std::span<HeldModifier> keys) {
  Display* display = x11::CurrentDisplay();
  if (!display || keys.empty()) return 0;
  const x11::ModifierMasks& masks = x11::CurrentModifierMasks();
  struct MaskBit {
    unsigned mask;
    std::uint8_t modifier;
  };
  const MaskBit maskBits[] = {{ControlMask, kModifierCtrl},
                              {ShiftMask, kModifierShift},
                              {masks.alt, kModifierAlt},
                              {masks.super, kModifierWin}};
  const bool anyWanted = std::any_of(std::begin(maskBits), std::end(maskBits), [&](MaskBit bit) {
    return (modifiers & bit.modifier) && bit.mask != 0;
  });
  if (!anyWanted) return 0;
  const x11::OwnedModifierMap map(XGetModifierMapping(display));
  if (!map) return 0;
  char down[32] = {};
  XQueryKeymap(display, down);
  std::size_t count = 0;
  for (const MaskBit& bit : maskBits) {
    if (!(modifiers & bit.modifier) || bit.mask == 0) continue;
    for (int modifier = 0; modifier < 8; ++modifier) {
      if (!(bit.mask & (1u << modifier))) continue;
      for (int i = 0; i < map->max_keypermod; ++i) {
        const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
        if (keycode == 0 || !((down[keycode / 8] >> (keycode % 8)) & 1)) continue;
        const Key key{keycode, 0};
        const std::span<HeldModifier> found = keys.first(count);
        // A key may carry two of the modifiers asked for: it is still one key to let go of.
        const auto same = std::find_if(found.begin(), found.end(),
                                       [&](const HeldModifier& held) { return held.key == key; });
        if (same != found.end()) {
          same->modifiers |= bit.modifier;
          continue;
        }
        if (count == keys.size()) return count;
        keys[count++] = {key, bit.modifier};
      }
    }
  }
  return count;
}

// The server's keymap is every window's.
KeyboardLayout LayoutInUse() { return 0; }

std::optional<TypedKey> TypedKeyFor(char ch, KeyboardLayout) {
  Display* display = x11::CurrentDisplay();
  const auto code = static_cast<unsigned char>(ch);
  if (!display || code < 0x20 || code >= 0x7f) return std::nullopt;
  // Printable ASCII characters are their own keysyms.
  const KeyOnLevel key = FindKey(display, code);
  if (key.level < 0) return std::nullopt;
  TypedKey press{Key{key.keycode, 0}};
  if (key.level & 1) {
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shift == 0) return std::nullopt;
    press.modifiers[press.modifierCount++] = Key{shift, 0};
  }
  if (key.level & 2) {
    // The third level's key is AltGr on layouts that have one; older maps call it Mode_switch.
    KeyCode altGr = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    if (altGr == 0) altGr = XKeysymToKeycode(display, XK_Mode_switch);
    if (altGr == 0) return std::nullopt;
    press.modifiers[press.modifierCount++] = Key{altGr, 0};
  }
  return press;
}

std::optional<Key> KeyForName(NamedKey name) {
  Display* display = x11::CurrentDisplay();
  if (!display) return std::nullopt;
  constexpr KeySym kKeysyms[] = {XK_Return, XK_Tab,  XK_space, XK_Escape, XK_BackSpace,
                                 XK_Up,     XK_Down, XK_Left,  XK_Right};
  const auto index = static_cast<std::size_t>(name);
  const KeySym keysym =
      index < std::size(kKeysyms)
          ? kKeysyms[index]
          : static_cast<KeySym>(XK_F1 + (index - static_cast<std::size_t>(NamedKey::F1)));
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (keycode == 0) return std::nullopt;
  return Key{keycode, 0};
}

// The X server has no habit of its own for a modifier pressed alone.
std::optional<Key> LoneModifierMask() { return std::nullopt; }

// The server auto-repeats injected keys as it repeats the keyboard's: a letter held longer than
// the repeat delay would type itself again and again. Its repeat is turned off while it is
// held, and put back as it was when it comes up.
bool KeyDown(Key key) {
  Display* display = x11::CurrentDisplay();
  if (!display || key.code == 0) return false;
  if (repeatSuspended == 0 && Repeats(display, key.code)) {
    SetAutoRepeat(display, key.code, false);
    repeatSuspended = key.code;
  }
  SendKeyEvent(display, key, false);
  // Returns once the server has handled the key, so the hold is timed from when it went down
  // there, not from when it was written to the connection.
  XSync(display, False);
  return true;
}

bool KeyUp(Key key) {
  Display* display = x11::CurrentDisplay();
  if (!display || key.code == 0) return false;
  SendKeyEvent(display, key, true);
  if (repeatSuspended == key.code) {
    SetAutoRepeat(display, key.code, true);
    repeatSuspended = 0;
  }
  XSync(display, False);
  return true;
}

}  // namespace platform

namespace platform {

// An X input method lives inside each client, out of reach of another: nothing to ask.
InputMethodState ReadInputMethod() { return {}; }
void SetInputMethodOpen(bool) {}
bool FocusedWindowAnswers() { return true; }

}  // namespace platform
