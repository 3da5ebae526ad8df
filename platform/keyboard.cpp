#include "platform/keyboard.h"

#include <algorithm>
#include <array>

namespace platform {

std::size_t BlockStrokes(std::span<const TypedKey> presses,
                         std::span<const HeldModifier> heldAround, std::optional<Key> mask,
                         std::span<KeyStroke> out) {
  presses = presses.first(std::min(presses.size(), kKeysPerBlock));
  heldAround = heldAround.first(std::min(heldAround.size(), kMaxHeldAround));
  std::size_t count = 0;
  bool masked = false;
  for (const HeldModifier& held : heldAround) out[count++] = {held.key, true};
  for (const TypedKey& press : presses) {
    const std::size_t modifiers = std::min<std::size_t>(press.modifierCount, kMaxModifiersPerKey);
    for (std::size_t i = 0; i < modifiers; ++i) out[count++] = {press.modifiers[i], false};
    out[count++] = {press.key, false};
    out[count++] = {press.key, true};
    for (std::size_t i = modifiers; i-- > 0;) out[count++] = {press.modifiers[i], true};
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

std::size_t LeftDownAfter(std::span<const KeyStroke> strokes, std::size_t taken,
                          std::span<const HeldModifier> heldAround, std::span<Key> out) {
  std::size_t down = 0;
  for (const KeyStroke& stroke : strokes.first(std::min(taken, strokes.size()))) {
    if (IsHeld(stroke.key, heldAround)) continue;
    if (!stroke.up) {
      if (down < out.size()) out[down++] = stroke.key;
      continue;
    }
    for (std::size_t i = 0; i < down; ++i) {
      if (out[i] == stroke.key) {
        out[i] = out[--down];
        break;
      }
    }
  }
  return down;
}

PressResult PressKeys(std::span<const TypedKey> presses, std::span<const HeldModifier> heldAround) {
  PressResult result;
  const std::optional<Key> mask = LoneModifierMask();
  // Static: a block of the longest code is several kilobytes of strokes, and the trainer types
  // one code at a time.
  constinit static std::array<KeyStroke, kMaxBlockStrokes> strokes{};
  // A block at least, even for no keys: the held keys may still be let go of and pressed again.
  do {
    const std::span<const TypedKey> block = presses.first(std::min(presses.size(), kKeysPerBlock));
    presses = presses.subspan(block.size());
    const std::size_t count = BlockStrokes(block, heldAround, mask, strokes);
    const std::span<const KeyStroke> all(strokes.data(), count);
    const std::size_t taken = InjectKeyStrokes(all);
    result.anyTaken = result.anyTaken || taken > 0;
    if (taken < count) {
      // The system refuses input from here on (a secure desktop came to the front): the rest of
      // the keys would be refused too.
      result.allTaken = false;
      result.leftDownCount = LeftDownAfter(all, taken, heldAround, result.leftDown);
      break;
    }
  } while (!presses.empty());
  return result;
}

void PressKey(char ch) {
  const std::optional<Key> key = KeyFor(ch);
  if (key) PressKeys(std::array{TypedKey{*key}});
}

}  // namespace platform
