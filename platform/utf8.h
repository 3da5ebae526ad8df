#pragma once
// UTF-8 as every layer handles it: read strictly, one character at a time, and written into a
// caller's fixed buffer a whole character at a time. Text arrives from places the program does
// not control (the command line, the settings file, the names of other programs), so no layer
// keeps a laxer reading of its own.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// A part of `text` from `pos` (within it), at most `count` bytes long. std::string_view::substr
// checks the position and throws, and one throw brings the C++ library's exception and
// demangling machinery, several times the program's own size, into the executable.
constexpr std::string_view Slice(std::string_view text, std::size_t pos,
                                 std::size_t count = std::string_view::npos) {
  const std::size_t rest = text.size() - pos;
  return {text.data() + pos, count < rest ? count : rest};
}

// One character read from the front of a text: its code point and how many bytes it took.
struct Utf8Char {
  char32_t point = 0;
  std::size_t length = 0;  // 0: the text starts with no well-formed character
};

// The well-formed UTF-8 character `text` starts with (1 to 4 bytes), or length 0 when it starts
// with none: a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF or a sequence cut short. A lax reading would let an overlong form stand in for a
// plain ASCII character, a '/' or a letter of a name compared with another.
constexpr Utf8Char DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t point = 0;
  // The second byte's range is narrower for some leads: that is what rules out the overlong
  // forms, the surrogates and anything past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return {};
    point = point << 6 | (byte & 0x3F);
  }
  return {point, length};
}

// Whether `point` is a control character: C0, DEL or C1.
constexpr bool IsControlCharacter(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point < 0xA0);
}

// The whole number `text` spells in decimal digits alone, if it is at most `max` (not negative);
// nullopt for anything else: nothing, a sign, a blank, or a number past `max`.
constexpr std::optional<int> ParseWholeNumber(std::string_view text, int max) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Writes one line of text for the user into a caller's fixed buffer, cut short once it is full.
// What it shows often comes from the user (an argument, a path, a line of a file) or from
// another program (its name), so it keeps the line one line of valid UTF-8: each control
// character and each byte outside well-formed UTF-8 shows as '?', and a character is written
// whole or not at all. A NUL always follows what was written, within the buffer, so that the
// buffer reads as the same text where a C string is wanted; size() leaves it out.
class LineWriter {
 public:
  explicit LineWriter(std::span<char> out) : out_(out) { Terminate(); }

  LineWriter& operator<<(std::string_view text) {
    while (!text.empty() && !full_) {
      const Utf8Char character = DecodeUtf8(text);
      if (character.length == 0 || IsControlCharacter(character.point)) {
        Put("?");
        text.remove_prefix(character.length == 0 ? 1 : character.length);
      } else {
        Put(Slice(text, 0, character.length));
        text.remove_prefix(character.length);
      }
    }
    return *this;
  }

  LineWriter& operator<<(int number) {
    char digits[12];
    std::size_t count = 0;
    // Counted down from the negative side, which holds every int.
    int rest = number < 0 ? number : -number;
    do {
      digits[sizeof digits - ++count] = static_cast<char>('0' - rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (number < 0) digits[sizeof digits - ++count] = '-';
    return *this << std::string_view(digits + sizeof digits - count, count);
  }

  // The bytes written, without the NUL after them.
  std::size_t size() const { return size_; }
  // Whether something did not fit and was left out.
  bool full() const { return full_; }

 private:
  void Put(std::string_view character) {
    // One byte stays for the NUL.
    if (out_.size() - size_ <= character.size()) {
      // Nothing after a character that did not fit: a shorter one might, and would read wrong.
      full_ = true;
      return;
    }
    for (const char c : character) out_[size_++] = c;
    Terminate();
  }

  void Terminate() {
    if (size_ < out_.size()) out_[size_] = '\0';
  }

  std::span<char> out_;
  std::size_t size_ = 0;
  bool full_ = false;
};

}  // namespace platform
