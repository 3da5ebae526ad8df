#pragma once
// The game the hotkeys are for: while one is named, the digits are the trainer's only while a
// window of the game has the keyboard focus, and plain digits everywhere else. What the trainer
// decides from where the focus is, and what its caption then says.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"
#include "trainer/language.h"

namespace trainer {

// The longest game name kept, in bytes of UTF-8: a program file name is rarely a third of it.
inline constexpr std::size_t kMaxGameNameBytes = 255;

enum class GameFocus : std::uint8_t {
  NoGameNamed,     // every press is the trainer's, wherever the focus is
  InFront,         // the game has the focus: the hotkeys are the trainer's
  Elsewhere,       // another program has it: the digits are that program's
  InFrontAsAdmin,  // the game has it, but runs elevated and the trainer does not: the system
                   // keeps the trainer's keys from reaching the game, so the hotkeys go back to it
  Unidentified     // the system will not say which program has it: it may be the game, so the
                   // hotkeys stay the trainer's, and the caption says the program is unknown
};

// Whether a program called `candidate` is the game called `game`: letters compared without
// regard to case (ASCII, Latin, Greek and Cyrillic; other scripts have no case or compare as
// they are), and a trailing ".exe" on either side optional.
bool NamesGame(std::string_view game, std::string_view candidate);

// Where the focus is, seen from the game: `program` is null when no window has the focus.
GameFocus DecideGameFocus(std::string_view game, const platform::ForegroundProgram* program,
                          bool trainerElevated);

// Where the focus is, seen from a game that is the launched command's process tree: `program` is
// null when no window has the focus. A window that cannot be tied to a process may be the
// game's, as one the system will not name may be.
GameFocus DecideCommandFocus(const platform::ForegroundProgram* program, bool trainerElevated);

// What the caption's note tells of.
struct CaptionFacts {
  GameFocus focus = GameFocus::NoGameNamed;
  std::string_view game;
  std::string_view refusedKeys;  // the names of the keys the system refused, "F3, Ctrl+5"
  bool codeRefused = false;      // the system took none of the last code's keys
  // The character (or named key) the layout in use has no key for, of the last code asked for,
  // and the name of the key that asked for it (empty for a repeat).
  std::string_view missing;
  std::string_view missingFor;
  // The keys in use are the set of `game`, one of several games with a set of their own.
  bool setOfGame = false;
};

// Whether the hotkeys are the trainer's with the focus where `focus` says: not while another
// program has it, and not while an elevated game does, which the system keeps the trainer's
// input from (Ctrl and Alt hotkeys still reach the trainer over it, and the game would lose them
// for nothing).
constexpr bool KeysBelongToTrainer(GameFocus focus) {
  return focus != GameFocus::Elsewhere && focus != GameFocus::InFrontAsAdmin;
}

// The caption's note (UTF-8, empty when the caption needs none) for `facts`, in `language`,
// written to `out` (cut short, between whole characters, if it does not fit); returns its length.
std::size_t CaptionNote(const CaptionFacts& facts, Language language, std::span<char> out);

}  // namespace trainer
