// The text helpers under the messages and the game's name: reading well-formed UTF-8 strictly,
// and writing a line for the user into a fixed buffer.

#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using namespace std::string_view_literals;

TEST(Utf8, SequenceLengthsAtTheEdgesOfEachForm) {
  struct Case {
    std::string_view text;
    std::size_t length;
    char32_t point;  // when length > 0
  };
  const Case cases[] = {
      {"", 0, 0},
      {"a", 1, 'a'},
      {"\0"sv, 1, 0},
      {"\x7F", 1, 0x7F},
      {"ab", 1, 'a'},
      {"\xC2\x80", 2, 0x80},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xE6\xB8\xB8x", 3, 0x6E38},
      {"\xF0\x9F\x8E\xAE", 4, 0x1F3AE},
      // A continuation byte alone, and leads that never start a sequence.
      {"\x80", 0, 0},
      {"\xBF", 0, 0},
      {"\xC0\x80", 0, 0},
      {"\xC1\xBF", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      {"\xF8\x88\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
      // Overlong forms: the shortest one is the only one, also for '/' and for a letter.
      {"\xC0\xAF", 0, 0},
      {"\xC1\x81", 0, 0},
      {"\xE0\x80\xAF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x80\x80\xAF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      // Surrogates, alone or paired as CESU-8 would write them.
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      {"\xED\xA0\xBD\xED\xB8\x80", 0, 0},
      // Past U+10FFFF.
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF4\xBF\xBF\xBF", 0, 0},
      {"\xF7\xBF\xBF\xBF", 0, 0},
      // Cut short, or broken by a byte that does not continue it.
      {"\xC2", 0, 0},
      {"\xE6\xB8", 0, 0},
      {"\xF0\x9F\x8E", 0, 0},
      {"\xC2x", 0, 0},
      {"\xE6\xB8x", 0, 0},
      {"\xE6x\xB8", 0, 0},
      {"\xF0\x9F\x8E\xC0", 0, 0},
      {"\xF0\x9F\xC2\x80", 0, 0},
  };
  for (const Case& c : cases) {
    const platform::Utf8Char character = platform::DecodeUtf8(c.text);
    EXPECT_EQ(character.length, c.length) << testing::PrintToString(c.text);
    if (c.length > 0) {
      EXPECT_EQ(character.point, c.point) << testing::PrintToString(c.text);
    }
  }
}

TEST(Utf8, ControlCharactersAreC0DelAndC1) {
  struct Case {
    char32_t point;
    bool control;
  };
  const Case cases[] = {
      {0, true},     {'\t', true},  {'\n', true},    {0x1F, true},      {' ', false},
      {'~', false},  {0x7F, true},  {0x80, true},    {0x85, true},      {0x9F, true},
      {0xA0, false}, {0xE9, false}, {0x6E38, false}, {0x10FFFF, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsControlCharacter(c.point), c.control)
        << std::hex << static_cast<std::uint32_t>(c.point);
  }
}

// What the writer leaves in a buffer of exactly `room` bytes, with guard bytes after it: the line
// up to the NUL that must follow it, and nothing written past the NUL.
std::string Written(std::size_t room, std::string_view text, int number) {
  constexpr std::string_view kGuard = "########";
  std::string out(room + kGuard.size(), '#');
  platform::LineWriter writer(std::span<char>(out.data(), room));
  writer << text << number;
  const std::size_t size = writer.size();
  if (room == 0) {
    EXPECT_EQ(size, 0u);
  } else {
    EXPECT_LT(size, room) << "no room left for the NUL";
    if (size < room) {
      EXPECT_EQ(out[size], '\0') << "no NUL after the line";
    }
  }
  const std::size_t untouched = room == 0 ? 0 : size + 1;
  EXPECT_EQ(out.substr(untouched), std::string(out.size() - untouched, '#')) << "written past";
  return out.substr(0, size);
}

TEST(LineWriter, WritesALineOfUtf8CutToFit) {
  struct Case {
    std::size_t room;  // the buffer's size, the NUL's byte included
    std::string_view text;
    int number;
    std::string_view line;
  };
  const Case cases[] = {
      {64, "line ", 0, "line 0"},
      {64, "line ", 12, "line 12"},
      {64, "", INT_MAX, "2147483647"},
      {64, "", -7, "-7"},
      {64, "", INT_MIN, "-2147483648"},
      {64, "caf\xC3\xA9 ", 1, "caf\xC3\xA9 1"},
      // Control characters and bytes outside UTF-8 each show as one '?'.
      {64,
       "a\nb\tc\x7F"
       "d\xC2\x85"
       "e ",
       3, "a?b?c?d?e 3"},
      {64, "\xFF\xC0\xAE\xE6\xB8 ", 3, "????? 3"},
      // Overlong forms, surrogates and code points past U+10FFFF are no characters either.
      {64, "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", 0, "?????????0"},
      // Cut short: whole characters only, and nothing after one that did not fit.
      {4, "abcdef", 5, "abc"},
      {5, "ab\xE6\xB8\xB8", 5, "ab"},
      {6, "ab\xE6\xB8\xB8", 5, "ab\xE6\xB8\xB8"},
      {7, "ab\xE6\xB8\xB8", 5,
       "ab\xE6\xB8\xB8"
       "5"},
      {5,
       "ab\xE6\xB8\xB8"
       "c",
       5, "ab"},
      {4, "ab", 123, "ab1"},
      {6, "ab\xF0\x9F\x8E\xAE", 5, "ab"},
      {7, "ab\xF0\x9F\x8E\xAE", 5, "ab\xF0\x9F\x8E\xAE"},
      // An exact fit: the line and its NUL fill the buffer.
      {4, "abc", 5, "abc"},
      {4, "\xE6\xB8\xB8", 5, "\xE6\xB8\xB8"},
      {3, "\xE6\xB8\xB8", 5, ""},
      {12, "", INT_MIN, "-2147483648"},
      {11, "", INT_MIN, "-214748364"},
      // Room for the NUL alone, and for nothing at all.
      {1, "abc", 5, ""},
      {0, "abc", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.room, c.text, c.number), c.line)
        << testing::PrintToString(std::string(c.text)) << " " << c.number << " in " << c.room;
  }
}

}  // namespace
