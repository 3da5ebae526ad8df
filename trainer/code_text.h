#pragma once
// Codes of the player's own, written in quotes: `hotkey = F5 "iddqd"`,
// `repeat = "{Enter}money{Enter}" 60`. Between the quotes, printable ASCII types as written;
// braces name the keys that type no character, a pause, or a brace itself. Read once when the
// settings are, so that a text the typist is handed never holds a surprise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/backend.h"

namespace trainer {

// As written, braces and all.
inline constexpr std::size_t kMaxCodeTextLength = 256;
inline constexpr int kMaxCodeWaitMs = 10000;

// One thing a text has typed: a character, a named key, or a pause.
struct CodeStep {
  enum class Kind : std::uint8_t { Character, Key, Wait };
  Kind kind = Kind::Character;
  char character = 0;                                  // Character
  platform::NamedKey key = platform::NamedKey::Enter;  // Key
  int waitMs = 0;                                      // Wait
  std::size_t length = 0;                              // characters of the text this step takes
  friend constexpr bool operator==(const CodeStep&, const CodeStep&) = default;
};

// Why a text is no code: a few words, and the part of the text they are about.
struct CodeTextFault {
  std::string_view reason;
  std::string_view piece;
};

// Why `text` (what stands between the quotes) is no code; nullopt when it is one. Only the first
// fault, reading from the front, is reported.
std::optional<CodeTextFault> CheckCodeText(std::string_view text);

// The step at the front of `text`: a text CheckCodeText accepted, or a non-empty rest of one
// after whole steps.
CodeStep ReadCodeStep(std::string_view text);

// A value holding one quoted text, as in `F5 "iddqd"` or `"{Enter}money{Enter}" 60`. The text
// runs from the first `"` to the last, so it may hold quotes itself; `before` and `after` are
// what surrounds it, blanks trimmed.
struct QuotedText {
  std::string_view before;
  std::string_view text;
  std::string_view after;
  // Set, the parts above then meaningless, when the value opens a text it never closes or its
  // text is no code (as CheckCodeText says).
  std::optional<CodeTextFault> fault;
};

// `value` split around its quoted text; nullopt when it has no `"` at all.
std::optional<QuotedText> SplitQuotedText(std::string_view value);

// An accepted text as the window lists it, written into `out`: characters as written, named
// keys and pauses in one spelling (`{esc}` shows as `{Esc}`, `{wait  300}` as `{Wait 300}`).
// When it does not fit it ends in "..." after the last whole step that does, never inside
// braces. A NUL follows within `out`; returns the length before it.
std::size_t ShowCodeText(std::string_view text, std::span<char> out);

}  // namespace trainer
