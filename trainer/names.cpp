#include "trainer/names.h"

#include "platform/utf8.h"

namespace trainer {

namespace {

// One code point from the front of `text`, which loses it. A byte that starts no well-formed
// UTF-8 character stands for itself, apart from every real code point, so such names still
// compare byte for byte, and an overlong form never passes for the letter it spells.
char32_t TakeCodePoint(std::string_view& text) {
  const platform::Utf8Char character = platform::DecodeUtf8(text);
  if (character.length == 0) {
    const char32_t raw = 0x110000 + static_cast<unsigned char>(text[0]);
    text.remove_prefix(1);
    return raw;
  }
  text.remove_prefix(character.length);
  return character.point;
}

// The lower-case partner of a capital letter in the scripts that file names of games use most;
// any other code point is its own.
char32_t Folded(char32_t c) {
  const auto inRange = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (inRange('A', 'Z')) return c + 0x20;
  if (c < 0xC0) return c;
  if (inRange(0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  // Latin Extended-A pairs capitals and small letters, even-odd or odd-even by stretch.
  if ((inRange(0x100, 0x12F) || inRange(0x132, 0x137) || inRange(0x14A, 0x177)) && c % 2 == 0) {
    return c + 1;
  }
  if ((inRange(0x139, 0x148) || inRange(0x179, 0x17E)) && c % 2 == 1) return c + 1;
  if (c == 0x178) return 0xFF;
  if (inRange(0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (inRange(0x400, 0x40F)) return c + 0x50;
  if (inRange(0x410, 0x42F)) return c + 0x20;
  if (inRange(0xFF21, 0xFF3A)) return c + 0x20;  // full-width Latin capitals
  return c;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    if (Folded(TakeCodePoint(a)) != Folded(TakeCodePoint(b))) return false;
  }
  return a.empty() && b.empty();
}

}  // namespace trainer
