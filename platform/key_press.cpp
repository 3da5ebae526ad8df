/*
 * Taps the key for a piece's first byte, ignoring the rest; an empty piece looks up NUL.
 */
#include "platform/keyboard.h"

namespace platform {

void PressKey(std::string_view piece) {
  const std::optional<Key> key = KeyFor(piece.empty() ? '\0' : piece.front());
  if (!key) return;
  KeyDown(*key);
  KeyUp(*key);
}

}  // namespace platform
