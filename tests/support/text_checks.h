#pragma once
// What the command line's and the settings file's readers promise about the texts they give
// back, checked alike by their unit tests and their fuzzer.

#include <string_view>

#include "platform/utf8.h"

namespace textchecks {

// Whether `piece` is a part of `whole`, not a copy: the readers hand out views into their input.
inline bool Within(std::string_view piece, std::string_view whole) {
  return piece.data() >= whole.data() && piece.data() + piece.size() <= whole.data() + whole.size();
}

// Whether `text` is valid UTF-8 with no control character: one line a user can read.
inline bool IsOneLineOfUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8Char character = platform::DecodeUtf8(platform::Slice(text, i));
    if (character.length == 0 || platform::IsControlCharacter(character.point)) return false;
    i += character.length;
  }
  return true;
}

}  // namespace textchecks
