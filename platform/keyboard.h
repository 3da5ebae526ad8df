#pragma once
// The press-key service: injects the keys that type characters into the system's input. The
// backend's part is declared in platform/backend.h; what goes into one block, and what a block
// the system cut short leaves behind, is decided here for every backend.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/backend.h"

namespace platform {

// The most keys one block holds: as many as the longest code has characters. PressKeys puts
// more in blocks of this many.
inline constexpr std::size_t kKeysPerBlock = 256;
// The most held modifier keys let go of around a block: a player has at most a handful down.
inline constexpr std::size_t kMaxHeldAround = 8;
// The most keys down at one time in a block: a key and the modifiers its character needs.
inline constexpr std::size_t kMaxDownAtOnce = 1 + kMaxModifiersPerKey;
// Room for the strokes of one block: every key and its modifiers down and up, the held keys up
// and down again, and the mask key down and up.
inline constexpr std::size_t kMaxBlockStrokes =
    2 * kMaxDownAtOnce * kKeysPerBlock + 2 * kMaxHeldAround + 2;

// What the system made of the blocks of one PressKeys.
struct PressResult {
  bool anyTaken = false;  // it took at least one stroke
  bool allTaken = true;   // it took every stroke
  // The keys whose press it took and whose release it then refused: they are down in the game
  // until a release goes through.
  std::array<Key, kMaxDownAtOnce> leftDown{};
  std::size_t leftDownCount = 0;
};

// The strokes of one block, written to `out` (room for kMaxBlockStrokes) and counted: the keys
// `heldAround` let go of, each of `presses` (at most kKeysPerBlock) pressed and released inside
// its modifiers, the held keys pressed again, and, when one of those carries Alt or Win and the
// system has a mask key, the mask key pressed and released last.
std::size_t BlockStrokes(std::span<const TypedKey> presses,
                         std::span<const HeldModifier> heldAround, std::optional<Key> mask,
                         std::span<KeyStroke> out);

// The keys left down by the first `taken` of a block's `strokes`: pressed among them and not
// released, written to `out` (room for kMaxDownAtOnce); returns how many. The held keys pressed
// again are not counted: the player holds them.
std::size_t LeftDownAfter(std::span<const KeyStroke> strokes, std::size_t taken,
                          std::span<const HeldModifier> heldAround, std::span<Key> out);

// Presses and releases each key in turn, as one block of input kKeysPerBlock keys at a time,
// with the keys `heldAround` (modifiers the player holds) let go of before each block and pressed
// again after it, in the same block.
PressResult PressKeys(std::span<const TypedKey> presses,
                      std::span<const HeldModifier> heldAround = {});

// Presses and releases the key for `ch`, by the program's own keyboard layout; the shift state
// the layout asks for is dropped, so capitals come out as plain letters. A character the layout
// has no key for sends nothing.
void PressKey(char ch);

}  // namespace platform
