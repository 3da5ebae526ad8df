#pragma once
// The game the hotkeys are for: while one is named, the digits are the trainer's only while a
// window of the game has the keyboard focus, and plain digits everywhere else.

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

struct GameWatch {
  std::array<char, kMaxGameNameBytes> name{};
  std::size_t nameSize = 0;
  GameFocus focus = GameFocus::NoGameNamed;
  bool hotkeysTaken = true;      // as registered: the keys start out the trainer's
  bool trainerElevated = false;  // read once: a process's elevation never changes

  std::string_view Name() const { return {name.data(), nameSize}; }
};

// Whether a program called `candidate` is the game called `game`: letters compared without
// regard to case (ASCII, Latin, Greek and Cyrillic; other scripts have no case or compare as
// they are), and a trailing ".exe" on either side optional.
bool NamesGame(std::string_view game, std::string_view candidate);

// Where the focus is, seen from the game: `program` is null when no window has the focus.
GameFocus DecideGameFocus(std::string_view game, const platform::ForegroundProgram* program,
                          bool trainerElevated);

// What the caption's note tells of.
struct CaptionFacts {
  GameFocus focus = GameFocus::NoGameNamed;
  std::string_view game;
  std::string_view refusedKeys;  // the names of the keys the system refused, "F3, Ctrl+5"
  bool codeRefused = false;      // the system took none of the last code's keys
};

// The caption's note (UTF-8, empty when the caption needs none) for `facts`, in `language`,
// written to `out` (cut short, between whole characters, if it does not fit); returns its length.
std::size_t CaptionNote(const CaptionFacts& facts, Language language, std::span<char> out);

// Shows the caption's note for how things stand now.
void RefreshCaptionNote();

// Names the game for the program's run; an empty name names none. A name longer than
// kMaxGameNameBytes names none either: the options never pass one.
void NameGame(std::string_view name);

// From the window's created event, after the hotkeys are registered: starts following the
// focus when a game is named, and settles the hotkeys and the caption for where it is now.
void StartFollowingGame();

// Looks where the focus is now; hands the hotkeys back or takes them again, and changes the
// caption's note, when that changed.
void RefreshGameFocus();

// Whether a hotkey press may type its code now.
bool HotkeysAreTheTrainers();

// Whether a code typed now goes to the game: no game is named, or the game has the focus.
bool GameIsInFront();

}  // namespace trainer
