#include "platform/keyboard.h"

#include <algorithm>
#include <array>

namespace platform {

std::size_t BlockStrokes(std::span<const Key> keys, std::span<const HeldModifier> heldAround,
                         std::optional<Key> mask, std::span<KeyStroke> out) {
  keys = keys.first(std::min(keys.size(), kKeysPerBlock));
  heldAround = heldAround.first(std::min(heldAround.size(), kMaxHeldAround));
  std::size_t count = 0;
  bool masked = false;
  for (const HeldModifier& held : heldAround) out[count++] = {held.key, true};
  for (const Key key : keys) {
    out[count++] = {key, false};
    out[count++] = {key, true};
  }
  for (const HeldModifier& held : heldAround) {
    out[count++] = {held.key, false};
    masked = masked || (held.modifiers & (kModifierAlt | kModifierWin)) != 0;
  }
  if (masked && mask) {
    out[count++] = {*mask, false};
    out[count++] = {*mask, true};
  }
  return count;
}

namespace {

// Plain loops rather than the library's search, which the compiler unrolls fourfold.
bool IsHeld(Key key, std::span<const HeldModifier> heldAround) {
  for (const HeldModifier& held : heldAround) {
    if (held.key == key) return true;
  }
  return false;
}

}  // namespace

std::optional<Key> LeftDownAfter(std::span<const KeyStroke> strokes, std::size_t taken,
                                 std::span<const HeldModifier> heldAround) {
  std::optional<Key> down;
  for (const KeyStroke& stroke : strokes.first(std::min(taken, strokes.size()))) {
    if (IsHeld(stroke.key, heldAround)) continue;
    if (!stroke.up) {
      down = stroke.key;
    } else if (down == stroke.key) {
      down.reset();
    }
  }
  return down;
}

PressResult PressKeys(std::span<const Key> keys, std::span<const HeldModifier> heldAround) {
  PressResult result;
  const std::optional<Key> mask = LoneModifierMask();
  std::array<KeyStroke, kMaxBlockStrokes> strokes;
  // A block at least, even for no keys: the held keys may still be let go of and pressed again.
  do {
    const std::span<const Key> block = keys.first(std::min(keys.size(), kKeysPerBlock));
    keys = keys.subspan(block.size());
    const std::size_t count = BlockStrokes(block, heldAround, mask, strokes);
    const std::span<const KeyStroke> all(strokes.data(), count);
    const std::size_t taken = InjectKeyStrokes(all);
    result.anyTaken = result.anyTaken || taken > 0;
    if (taken < count) {
      // The system refuses input from here on (a secure desktop came to the front): the rest of
      // the keys would be refused too.
      result.allTaken = false;
      result.leftDown = LeftDownAfter(all, taken, heldAround);
      break;
    }
  } while (!keys.empty());
  return result;
}

void PressKey(char ch) {
  const std::optional<Key> key = KeyFor(ch);
  if (key) PressKeys({&*key, 1});
}

}  // namespace platform
