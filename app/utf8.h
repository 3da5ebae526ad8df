#pragma once
// UTF-8, as the command line and the settings file arrive in it.

#include <cstddef>
#include <string_view>

namespace app {

// A part of `text` from `pos` (within it), at most `count` bytes long. std::string_view::substr
// checks the position and throws, and one throw brings the C++ library's exception and
// demangling machinery, several times the program's own size, into the executable.
constexpr std::string_view Slice(std::string_view text, std::size_t pos,
                                 std::size_t count = std::string_view::npos) {
  const std::size_t rest = text.size() - pos;
  return {text.data() + pos, count < rest ? count : rest};
}

// The length of the well-formed UTF-8 sequence `text` starts with (1 to 4 bytes), or 0 when it
// starts with none: a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short.
constexpr std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range is narrower for some leads: that is what rules out the overlong
  // forms, the surrogates and anything past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// Whether the well-formed sequence `text` starts with is a control character: C0, DEL or C1.
constexpr bool IsControlCharacter(std::string_view sequence) {
  const unsigned char lead = static_cast<unsigned char>(sequence[0]);
  if (lead < 0x20 || lead == 0x7F) return true;
  return lead == 0xC2 && sequence.size() > 1 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

}  // namespace app
