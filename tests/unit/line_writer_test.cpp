// The text helpers under the messages: telling well-formed UTF-8 from the rest, and writing a line
// for the user into a fixed buffer.

#include "app/line_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/utf8.h"

namespace {

using namespace std::string_view_literals;

TEST(Utf8, SequenceLengthsAtTheEdgesOfEachForm) {
  struct Case {
    std::string_view text;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"a", 1},
      {"\0"sv, 1},
      {"\x7F", 1},
      {"ab", 1},
      {"\xC2\x80", 2},
      {"\xDF\xBF", 2},
      {"\xE0\xA0\x80", 3},
      {"\xED\x9F\xBF", 3},
      {"\xEE\x80\x80", 3},
      {"\xEF\xBF\xBF", 3},
      {"\xF0\x90\x80\x80", 4},
      {"\xF4\x8F\xBF\xBF", 4},
      {"\xE6\xB8\xB8x", 3},
      // A continuation byte alone, and leads that never start a sequence.
      {"\x80", 0},
      {"\xBF", 0},
      {"\xC0\x80", 0},
      {"\xC1\xBF", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      // Overlong forms, surrogates and code points past U+10FFFF.
      {"\xE0\x9F\xBF", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"\xED\xA0\x80", 0},
      {"\xED\xBF\xBF", 0},
      {"\xF4\x90\x80\x80", 0},
      // Cut short, or broken by a byte that does not continue it.
      {"\xC2", 0},
      {"\xE6\xB8", 0},
      {"\xF0\x9F\x8E", 0},
      {"\xC2x", 0},
      {"\xE6\xB8x", 0},
      {"\xF0\x9F\x8E\xC0", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::Utf8SequenceLength(c.text), c.length) << testing::PrintToString(c.text);
  }
}

std::string Written(std::size_t room, std::string_view text, int number) {
  std::string out(room, '#');
  app::LineWriter writer(out);
  writer << text << number;
  return out.substr(0, writer.size());
}

TEST(LineWriter, WritesALineOfUtf8CutToFit) {
  struct Case {
    std::size_t room;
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
      // Cut short: whole characters only, and nothing after one that did not fit.
      {3, "abcdef", 5, "abc"},
      {4, "ab\xE6\xB8\xB8", 5, "ab"},
      {5, "ab\xE6\xB8\xB8", 5, "ab\xE6\xB8\xB8"},
      {6, "ab\xE6\xB8\xB8", 5,
       "ab\xE6\xB8\xB8"
       "5"},
      {4,
       "ab\xE6\xB8\xB8"
       "c",
       5, "ab"},
      {0, "abc", 5, ""},
      {3, "ab", 123, "ab1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.room, c.text, c.number), c.line)
        << testing::PrintToString(std::string(c.text)) << " " << c.number << " in " << c.room;
  }
}

}  // namespace
