#include "platform/keyboard.h"

namespace platform {

void PressKey(char ch) {
  const std::optional<Key> key = KeyFor(ch);
  if (key) PressKeys({&*key, 1});
}

}  // namespace platform
