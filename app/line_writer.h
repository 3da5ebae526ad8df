#pragma once
// One line of text for the user, written into a caller's fixed buffer.

#include <cstddef>
#include <span>
#include <string_view>

#include "app/utf8.h"

namespace app {

// Writes what it is given, cut short once `out` is full. What it shows often comes from the user
// (an argument, a path, a line of a file), so it keeps the line one line of valid UTF-8: each
// control character and each byte outside well-formed UTF-8 shows as '?', and a character is
// written whole or not at all.
class LineWriter {
 public:
  explicit LineWriter(std::span<char> out) : out_(out) {}

  LineWriter& operator<<(std::string_view text) {
    while (!text.empty() && !full_) {
      const std::size_t length = Utf8SequenceLength(text);
      if (length == 0 || IsControlCharacter(Slice(text, 0, length))) {
        Put("?");
        text.remove_prefix(length == 0 ? 1 : length);
      } else {
        Put(Slice(text, 0, length));
        text.remove_prefix(length);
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

  std::size_t size() const { return size_; }

 private:
  void Put(std::string_view character) {
    if (out_.size() - size_ < character.size()) {
      // Nothing after a character that did not fit: a shorter one might, and would read wrong.
      full_ = true;
      return;
    }
    for (const char c : character) out_[size_++] = c;
  }

  std::span<char> out_;
  std::size_t size_ = 0;
  bool full_ = false;
};

}  // namespace app
