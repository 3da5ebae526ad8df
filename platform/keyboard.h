#pragma once
// The press-key service: injects the key that types one character into the system's input.

#include <cstdint>
#include <string_view>

namespace platform {

// Presses and releases the key for the first byte of `piece`, by the program's own keyboard
// layout; the shift state the layout asks for is dropped, so capitals come out as plain letters.
void PressKey(std::string_view piece);

// What a backend provides underneath.
struct KeyEvent {
  std::uint8_t virtualKey;
  std::uint8_t scanCode;
  bool keyUp;
  friend constexpr bool operator==(KeyEvent, KeyEvent) = default;
};
// The layout's key for a character: virtual key in the low byte, shift state in the high byte,
// -1 when the layout has no key for it.
std::int16_t ScanCharacter(char ch);
void InjectKey(KeyEvent event);

}  // namespace platform
