#include "platform/keyboard.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// The key's code is its virtual key.
void SendKeyEvent(Key key, bool up) {
  keybd_event(key.code, key.scanCode, up ? KEYEVENTF_KEYUP : 0, 0);
}

}  // namespace

std::optional<Key> KeyFor(char ch) {
  // The program's own thread's layout, not that of the window that will get the keys.
  const HKL layout = GetKeyboardLayout(0);
  const SHORT scanned = VkKeyScanExA(ch, layout);
  // 0xFF in the low byte is the layout saying it has no key: 0xFF names no key either, so
  // nothing is sent for such a character.
  if ((scanned & 0xFF) == 0xFF) return std::nullopt;
  // Only the low byte: a layout that wants Shift for a capital still gets the plain key.
  const auto virtualKey = static_cast<std::uint8_t>(scanned & 0xFF);
  // The scan code the same layout gives the key: games that read scan codes (raw input,
  // DirectInput) ignore a key without one. Still sent as a virtual-key event, so programs
  // that read window messages see exactly the same keys.
  const auto scanCode =
      static_cast<std::uint8_t>(MapVirtualKeyExA(virtualKey, MAPVK_VK_TO_VSC, layout));
  return Key{virtualKey, scanCode};
}

// Windows repeats only the keyboard's own keys, never injected ones.
void KeyDown(Key key) { SendKeyEvent(key, false); }
void KeyUp(Key key) { SendKeyEvent(key, true); }

}  // namespace platform
