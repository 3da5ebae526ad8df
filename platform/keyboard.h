#pragma once
// The press-key service: injects the keys that type characters into the system's input.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A key as the backend injects it: on Windows the virtual key and the scan code the layout
// gives it; on X11 the keycode (in virtualKey) and no scan code.
struct Key {
  std::uint8_t virtualKey;
  std::uint8_t scanCode;
  friend constexpr bool operator==(Key, Key) = default;
};

struct KeyEvent {
  std::uint8_t virtualKey;
  std::uint8_t scanCode;
  bool keyUp;
  friend constexpr bool operator==(KeyEvent, KeyEvent) = default;
};

// Presses and releases the key for the first byte of `piece`, by the program's own keyboard
// layout; the shift state the layout asks for is dropped, so capitals come out as plain letters.
void PressKey(std::string_view piece);

// What a backend provides underneath.
// The two halves of a key press, for typing that holds a key down for a while: the key must
// not auto-repeat meanwhile, which a backend whose system repeats injected keys prevents.
void KeyDown(Key key);
void KeyUp(Key key);
// The key that types `ch` on the program's own layout, shift state dropped; nullopt when the
// backend has nothing to send for it.
std::optional<Key> KeyFor(char ch);
// The layout's key for a character: virtual key (X11: keycode) in the low byte, shift state in
// the high byte, -1 when the layout has no key for it.
std::int16_t ScanCharacter(char ch);
void InjectKey(KeyEvent event);

}  // namespace platform
