// Codes of the player's own: what a text between quotes types, why one is refused, a value
// split around its quotes, and the text as the window lists it.

#include "trainer/code_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace trainer {

// Failures show the step, not its bytes.
void PrintTo(const CodeStep& step, std::ostream* os) {
  // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in CodeStep's own
  // namespace. Only the value that belongs to the step's kind is printed, then the bytes it takes
  // up: {Wait 300} gives "wait 300 over 10".
  switch (step.kind) {
    case CodeStep::Kind::Character:
      *os << "character '" << step.character << "'";
      break;
    case CodeStep::Kind::Key:
      *os << "key " << static_cast<int>(step.key);
      break;
    case CodeStep::Kind::Wait:
      *os << "wait " << step.waitMs;
      break;
  }
  *os << " over " << step.length;
}

}  // namespace trainer

namespace {

using namespace std::string_view_literals;
using platform::NamedKey;
using trainer::CodeStep;

// Leaves the kind at its default, which has to be Character for these steps to match. The length
// is what the step takes up in the text: 1 for a plain character, 3 for a brace written as {{} or
// {}}.
CodeStep Char(char c, std::size_t length = 1) {
  CodeStep step;
  step.character = c;
  step.length = length;
  return step;
}

// The length includes both braces, so {Enter} is 7.
CodeStep Key(NamedKey key, std::size_t length) {
  CodeStep step;
  step.kind = CodeStep::Kind::Key;
  step.key = key;
  step.length = length;
  return step;
}

// The length follows the text as written, extra blanks included: {wAIT   10000} is 14 although the
// step only says 10000 ms.
CodeStep Wait(int ms, std::size_t length) {
  CodeStep step;
  step.kind = CodeStep::Kind::Wait;
  step.waitMs = ms;
  step.length = length;
  return step;
}

// Counts from F1, so F(1) is F1 itself and F(24) lies 23 after it; this relies on the function
// keys following one another in NamedKey.
NamedKey F(int number) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 1);
}

std::vector<CodeStep> Steps(std::string_view text) {
  std::vector<CodeStep> steps;
  while (!text.empty()) {
    steps.push_back(trainer::ReadCodeStep(text));
    // A step of length 0 takes nothing off the text, so going on would loop for ever. It stays in
    // the list, where it makes the comparison fail.
    if (steps.back().length == 0) break;
    text.remove_prefix(steps.back().length);
  }
  return steps;
}

std::string Shown(std::string_view text, std::size_t size) {
  // Filled with 'x' so that a missing NUL is noticed; a zeroed buffer would hide it.
  std::vector<char> out(size, 'x');
  const std::size_t length = trainer::ShowCodeText(text, out);
  // Less than, not equal: the NUL needs a byte of its own.
  EXPECT_LT(length, size) << text;
  EXPECT_EQ(out[length], '\0') << text;
  return std::string(out.data(), length);
}

TEST(CodeText, GoodTextsReadAsTheirSteps) {
  struct Case {
    std::string_view text;
    std::vector<CodeStep> steps;
  };
  // Names ignore case, and Wait takes any of the tried numbers of blanks before its number. In
  // {{}} the first three characters are the name of '{', which leaves the last '}' to stand for
  // itself.
  const Case cases[] = {
      {"iD q~", {Char('i'), Char('D'), Char(' '), Char('q'), Char('~')}},
      {"{Enter}go{enter}",
       {Key(NamedKey::Enter, 7), Char('g'), Char('o'), Key(NamedKey::Enter, 7)}},
      {"{eNTER}{TAB}{Space}{esc}{BackSpace}{uP}{DOWN}{left}{RiGhT}",
       {Key(NamedKey::Enter, 7), Key(NamedKey::Tab, 5), Key(NamedKey::Space, 7),
        Key(NamedKey::Escape, 5), Key(NamedKey::Backspace, 11), Key(NamedKey::Up, 4),
        Key(NamedKey::Down, 6), Key(NamedKey::Left, 6), Key(NamedKey::Right, 7)}},
      {"{f1}{F9}{f10}{F24}", {Key(F(1), 4), Key(F(9), 4), Key(F(10), 5), Key(F(24), 5)}},
      {"a{Wait 1}{wAIT   10000}b", {Char('a'), Wait(1, 8), Wait(10000, 14), Char('b')}},
      {"{Wait 300}x", {Wait(300, 10), Char('x')}},
      // The braces themselves, and a '}' with no '{' typed as it stands.
      {"{{}x{}}", {Char('{', 3), Char('x'), Char('}', 3)}},
      {"{{}}", {Char('{', 3), Char('}')}},
      {"a}b", {Char('a'), Char('}'), Char('b')}},
      {"}", {Char('}')}},
      {"say \"hi\"",
       {Char('s'), Char('a'), Char('y'), Char(' '), Char('"'), Char('h'), Char('i'), Char('"')}},
  };
  for (const Case& c : cases) {
    // The check and the reader are separate functions, so each text goes through both: one must
    // find no fault, the other must give the steps.
    EXPECT_EQ(trainer::CheckCodeText(c.text), std::nullopt) << c.text;
    EXPECT_EQ(Steps(c.text), c.steps) << c.text;
  }
}

TEST(CodeText, FaultsSayWhatIsWrongAndWhere) {
  // A named string, because the row below keeps only a view of it.
  const std::string tooLong(trainer::kMaxCodeTextLength + 1, 'a');
  struct Case {
    std::string_view text;
    std::string_view reason;  // a part of it, enough to tell the faults apart
    std::string_view piece;
  };
  // The piece is as small as the fault allows: a whole two-byte character, a single stray byte, or
  // the name with its braces. A name that is not closed ends before the next '{', so {Enter{Tab}
  // reports {Enter. The NUL rows need the sv suffix, as a plain literal would end at the NUL.
  // Waits run from 1 to 10000 without sign or leading zero, and a text made only of waits is
  // faulted whole because it presses no key.
  const Case cases[] = {
      {"a\tb", "cannot be typed", "\t"},
      {"\x7F", "cannot be typed", "\x7F"},
      {"\0"sv, "cannot be typed", "\0"sv},
      {"caf\xC3\xA9", "cannot be typed", "\xC3\xA9"},
      {"x\xFFy", "cannot be typed", "\xFF"},
      {"{En\x01ter}", "cannot be typed", "\x01"},
      {"{Return}", "unknown name", "{Return}"},
      {"a{}b", "unknown name", "{}"},
      {"{ Enter}", "unknown name", "{ Enter}"},
      {"{F0}", "unknown name", "{F0}"},
      {"{F01}", "unknown name", "{F01}"},
      {"{F25}", "unknown name", "{F25}"},
      {"{Wait5}", "unknown name", "{Wait5}"},
      {"ab{Enter", "never closed", "{Enter"},
      {"{Enter{Tab}", "never closed", "{Enter"},
      {"{{Tab}", "never closed", "{"},
      {"{", "never closed", "{"},
      {"{Wait}", "Wait MS", "{Wait}"},
      {"{Wait }", "Wait MS", "{Wait }"},
      {"{Wait 0}", "Wait MS", "{Wait 0}"},
      {"{Wait 10001}", "Wait MS", "{Wait 10001}"},
      {"{Wait 99999999999}", "Wait MS", "{Wait 99999999999}"},
      {"{Wait 0300}", "Wait MS", "{Wait 0300}"},
      {"{Wait -5}", "Wait MS", "{Wait -5}"},
      {"{Wait +5}", "Wait MS", "{Wait +5}"},
      {"{Wait 5 }", "Wait MS", "{Wait 5 }"},
      {"{Wait 1.5}", "Wait MS", "{Wait 1.5}"},
      {"", "empty", ""},
      {tooLong, "at most 256", "a"},
      {"{Wait 100}", "no key", "{Wait 100}"},
      {"{Wait 1}{wait 2}", "no key", "{Wait 1}{wait 2}"},
      // The first fault from the front is the one reported.
      {"{Nope}\x01", "unknown name", "{Nope}"},
  };
  for (const Case& c : cases) {
    const std::optional<trainer::CodeTextFault> fault = trainer::CheckCodeText(c.text);
    // Fatal, because the fault is dereferenced in the checks that follow.
    ASSERT_TRUE(fault) << c.text;
    EXPECT_NE(fault->reason.find(c.reason), std::string_view::npos)
        << c.text << ": " << fault->reason;
    EXPECT_EQ(fault->piece, c.piece) << c.text;
    // The piece is a part of the text itself, so that a message can point into it.
    EXPECT_TRUE(fault->piece.data() >= c.text.data() &&
                fault->piece.data() + fault->piece.size() <= c.text.data() + c.text.size())
        << c.text;
  }
}

TEST(CodeText, LengthCountsTheTextAsWritten) {
  const std::string longest(trainer::kMaxCodeTextLength, 'a');
  EXPECT_EQ(trainer::CheckCodeText(longest), std::nullopt);
  // A name in braces counts with every character it is written with.
  const std::string braces = std::string(trainer::kMaxCodeTextLength - 7, 'a') + "{enter}";
  // With a limit of 256 this is 249 letters and the 7 characters of {enter}, exactly full. Counted
  // as one key, the name would leave room that the rule does not give.
  EXPECT_EQ(trainer::CheckCodeText(braces), std::nullopt);
  const std::string longer = "a" + braces;  // the fault's piece is a view into it
  const std::optional<trainer::CodeTextFault> over = trainer::CheckCodeText(longer);
  ASSERT_TRUE(over);
  // The piece is the first character past the limit, here the closing brace, even though it is
  // part of a name.
  EXPECT_EQ(over->piece, "}");
}

TEST(CodeTextQuoted, ValuesSplitAroundTheirText) {
  struct Case {
    std::string_view value;
    std::string_view before, text, after;
  };
  // Blanks and tabs are taken off the parts around the quotes, and none are needed next to a
  // quote. In the last row the text runs from the quote after F7 to the one before 5, so the inner
  // quotes belong to it.
  const Case cases[] = {
      {"F5 \"iddqd\"", "F5", "iddqd", ""},
      {"  \"{Enter}money{Enter}\"   60 ", "", "{Enter}money{Enter}", "60"},
      {"\tCtrl+F6\t\"x\"\t", "Ctrl+F6", "x", ""},
      {"F6\"x\"60", "F6", "x", "60"},
      // From the first quote to the last: the text may quote.
      {"F7 \"say \"hi\"\" 5", "F7", "say \"hi\"", "5"},
  };
  for (const Case& c : cases) {
    const std::optional<trainer::QuotedText> quoted = trainer::SplitQuotedText(c.value);
    ASSERT_TRUE(quoted) << c.value;
    EXPECT_EQ(quoted->fault, std::nullopt) << c.value;
    EXPECT_EQ(quoted->before, c.before) << c.value;
    EXPECT_EQ(quoted->text, c.text) << c.value;
    EXPECT_EQ(quoted->after, c.after) << c.value;
  }
  // A value without a quote gives no result at all, which is different from a result that carries
  // a fault.
  EXPECT_EQ(trainer::SplitQuotedText("F5 iddqd"), std::nullopt);
}

TEST(CodeTextQuoted, FaultsOfTheQuotesAndOfTheText) {
  struct Case {
    std::string_view value;
    std::string_view reason;
    std::string_view piece;
  };
  // After a quote that is not closed nothing tells where the text ends, so the piece runs from
  // that quote to the end and takes in the 60. Faults inside the text are passed on with their own
  // piece.
  const Case cases[] = {
      {"F5 \"iddqd", "never closed", "\"iddqd"},
      {"\"{Enter}money 60", "never closed", "\"{Enter}money 60"},
      {"F5 \"\"", "empty", ""},
      {"F5 \"give {Nope}\"", "unknown name", "{Nope}"},
  };
  for (const Case& c : cases) {
    const std::optional<trainer::QuotedText> quoted = trainer::SplitQuotedText(c.value);
    // Both are needed: the quotes were found, and the split reports its fault inside the result
    // instead of giving none.
    ASSERT_TRUE(quoted && quoted->fault) << c.value;
    EXPECT_NE(quoted->fault->reason.find(c.reason), std::string_view::npos) << c.value;
    EXPECT_EQ(quoted->fault->piece, c.piece) << c.value;
  }
}

TEST(CodeTextShown, NamesInOneSpellingCutBeforeABrace) {
  struct Case {
    std::string_view text;
    std::size_t size;  // of the buffer, the NUL's byte included
    std::string_view shown;
  };
  // The full text needs its shown length and a NUL: abc{Backspace}def has 17 characters and fits
  // in 18 bytes. In 17 bytes there is room for 13 characters before the dots, one too few for
  // abc{Backspace}, so the cut moves back before the brace and gives "abc...". With defgh in 19
  // bytes, 15 characters fit, and the d after the name stays.
  const Case cases[] = {
      {"{enter}give all{ENTER}", 64, "{Enter}give all{Enter}"},
      {"{esc}{wait  300}{f7}{TAB}x", 64, "{Esc}{Wait 300}{F7}{Tab}x"},
      {"{{}a{}}b}", 64, "{{}a{}}b}"},
      // Shown shorter than written: the shown length decides what fits.
      {"{wait     5}x", 10, "{Wait 5}x"},
      {"abc{Backspace}def", 18, "abc{Backspace}def"},
      {"abc{Backspace}def", 17, "abc..."},
      {"abc{Backspace}def", 15, "abc..."},
      {"abc{Backspace}defgh", 19, "abc{Backspace}d..."},
      {"abc{{}def", 8, "abc..."},
      {"abcdefgh", 8, "abcd..."},
      {"abcdefgh", 9, "abcdefgh"},
      {"{Backspace}", 4, "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(c.text, c.size), c.shown) << c.text << " in " << c.size;
  }
}

}  // namespace
