#include "platform/keyboard.h"

namespace platform {

void PressKey(std::string_view piece) {
  const char ch = piece.empty() ? '\0' : piece.front();
  // Only the low byte: a layout that wants Shift for a capital still gets the plain key, and
  // "no key" (-1) goes out as virtual key 0xFF.
  const auto virtualKey = static_cast<std::uint8_t>(ScanCharacter(ch) & 0xFF);
  InjectKey(KeyEvent{virtualKey, 0, false});
  InjectKey(KeyEvent{virtualKey, 0, true});
}

}  // namespace platform
