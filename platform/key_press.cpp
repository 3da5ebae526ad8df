#include "platform/keyboard.h"

namespace platform {

void KeyDown(Key key) { InjectKey(KeyEvent{key.virtualKey, key.scanCode, false}); }
void KeyUp(Key key) { InjectKey(KeyEvent{key.virtualKey, key.scanCode, true}); }

void PressKey(std::string_view piece) {
  const std::optional<Key> key = KeyFor(piece.empty() ? '\0' : piece.front());
  if (!key) return;
  KeyDown(*key);
  KeyUp(*key);
}

}  // namespace platform
