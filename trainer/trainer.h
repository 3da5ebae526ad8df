#pragma once
// The trainer: what it does with its window's events (registering the keys bound, turning a press
// into typed input or showing and hiding the window, the repeats), with everything it keeps from
// one event to the next. One object, owned by whoever runs it: the program keeps one for its
// whole run, a test makes a fresh one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/form.h"
#include "trainer/bindings.h"
#include "trainer/game_focus.h"
#include "trainer/language.h"
#include "trainer/typist.h"

namespace trainer {

// The units the trainer works on, as the program's form names them: the window it shows and
// hides, and the unit whose feedback event receives the hotkeys' presses.
struct WindowUnits {
  const platform::Form* form = nullptr;
  platform::UnitId window = 0;
  platform::UnitId receiver = 0;
  // With a set of keys for each game: the timers that type the repeats, and what shows the keys
  // of the set in use (null: nothing does).
  std::array<platform::UnitId, 2> repeatTimers{};
  void (*showKeys)(const Bindings& bindings) = nullptr;
};

// A key registered for a binding: the identifier the system gave it (0: refused).
struct RegisteredKey {
  Binding binding;
  std::int32_t id = 0;
  bool handedBack = false;  // the system passes its presses to the program in front
};

// A code typed every `seconds` while the game is in front.
struct Repeat {
  Code code;
  int seconds = 0;
};
inline constexpr std::size_t kMaxRepeats = 2;

using Repeats = FixedList<Repeat, kMaxRepeats>;

// A game's own set of keys, from its section of the settings file: what the trainer does while
// that game is in front.
struct GameSet {
  std::string_view game;  // its program file name, as --game names one
  int paceMs = 0;
  Bindings bindings{};  // none: the digits
  Repeats repeats{};
};
inline constexpr std::size_t kMaxGameSets = 8;

using GameSets = FixedList<GameSet, kMaxGameSets>;

// How the program asks the trainer to run: given once, before the window is built.
struct Settings {
  int paceMs = 0;
  std::string_view game;  // empty: none named
  Bindings bindings{};    // none: the digits
  Repeats repeats{};
  Language language = Language::Chinese;
  // The file name of the command the program launched beside the trainer, empty for none. With
  // no game named and no set for each game, that command is the game: the trainer follows the
  // programs of its process tree, by this name in the caption.
  std::string_view launched;
  // Any: the trainer follows each of these games with its own set, and takes no key while none
  // of them is in front; the game, pace, bindings and repeats above are then not used.
  GameSets games{};
};

class Trainer {
 public:
  constexpr Trainer() = default;
  Trainer(const Trainer&) = delete;
  Trainer& operator=(const Trainer&) = delete;

  // Before the window is built. The game's name and the codes are views the caller keeps.
  void Configure(const Settings& settings);

  // The window's created event: remembers the units to work on, registers each key bound on
  // `units.window`, whose presses arrive at `units.receiver`, and starts following the named
  // game; the caption names the keys the system refused.
  void Start(const WindowUnits& units);

  // The receiver's feedback event: `id` is the hotkey's identifier.
  void OnHotkey(std::int32_t id);

  // A double-click on the key list: hides the window.
  void OnDoubleClick();

  // Shows or hides the window, however it was shown or hidden before (a double-click, the
  // hidden setting, a show-hide key, the notification icon).
  void SetWindowVisible(bool visible);
  // Hides the window when it is shown, and shows it otherwise, as a show-hide key does.
  void ToggleWindow();

  // Repeat number `repeat`'s timer: types its code while the game (when one is named) is in
  // front; a code being typed goes first.
  void OnRepeatTimer(std::size_t repeat);

  // Looks where the focus is now; hands the hotkeys back or takes them again, and changes the
  // caption's note, when that changed.
  void RefreshGameFocus();

  // The orderly end: a key a paced code holds down is let go of, so none stays down in the game.
  void Stop() { typist_.Stop(); }

  std::span<const RegisteredKey> Keys() const { return {keys_.data(), keyCount_}; }
  const Repeats& repeats() const { return repeats_; }
  Typist& typist() { return typist_; }
  GameFocus gameFocus() const { return game_.focus; }

 private:
  struct GameWatch {
    std::array<char, kMaxGameNameBytes> name{};
    std::size_t nameSize = 0;
    GameFocus focus = GameFocus::NoGameNamed;
    bool trainerElevated = false;  // read once: a process's elevation never changes
    bool byCommand = false;        // the game is the launched command's tree, not a name

    std::string_view Name() const { return {name.data(), nameSize}; }
  };

  static void OnForegroundMayHaveChanged(void* self);
  static void OnTypingOutcomeChange(void* self);

  void Run(const Action& action, std::uint8_t heldModifiers);
  void NoteRefusedKeys();
  void NameGame(std::string_view name);
  void StartFollowingGame();
  void ApplyKeyOwnership();
  bool FollowsOneGame() const { return game_.nameSize != 0 || game_.byCommand; }
  bool FollowsGames() const { return FollowsOneGame() || sets_.count != 0; }
  std::optional<std::size_t> SetInFront(const platform::ForegroundProgram& program,
                                        GameFocus& focus) const;
  void UseSet(std::optional<std::size_t> index);
  const Binding* BindingInUse(const RegisteredKey& key) const;
  std::size_t WaitedGames(std::span<char> out) const;
  bool HotkeysAreTheTrainers() const;
  bool GameIsInFront() const;
  void RefreshCaptionNote();
  std::string_view RefusedNames() const { return {refusedNames_.data(), refusedSize_}; }

  // None: the digits. All of the trainer starts zeroed, so that the program's own costs the
  // executable no bytes.
  Bindings bindings_{};
  std::array<RegisteredKey, kMaxBindings> keys_{};
  std::size_t keyCount_ = 0;
  Repeats repeats_;
  Language language_ = Language::Chinese;
  // The names of the keys the system refused, for the caption; UTF-8.
  std::array<char, 256> refusedNames_{};
  std::size_t refusedSize_ = 0;
  // A set of keys for each game, each with its bindings filled in; and the one in use, of the
  // game in front (none: no game of a set is).
  GameSets sets_{};
  std::optional<std::size_t> setInUse_;
  WindowUnits units_;
  // The key that asked for the code typed last; none for a repeat.
  std::optional<platform::HotkeyChord> asker_;
  Typist typist_;
  GameWatch game_;
};

}  // namespace trainer
