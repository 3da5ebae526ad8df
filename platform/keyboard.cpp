#include "platform/keyboard.h"

namespace platform {

void PressKey(char ch) {
  const std::optional<Key> key = KeyFor(ch);
  if (!key) return;
  KeyDown(*key);
  KeyUp(*key);
}

}  // namespace platform
