#include "trainer/trainer.h"

#include <type_traits>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/utf8.h"

namespace trainer {

// The program keeps its trainer for the whole run, as a static: nothing of it may run when the
// process's statics are torn down, when the system's input, timers and windows may be gone. A key
// a paced code holds down is let go of by the program's exit routine, while the runtime still
// runs (Stop).
static_assert(std::is_trivially_destructible_v<Trainer>);

void Trainer::Configure(const Settings& settings) {
  typist_.SetPace(settings.paceMs);
  NameGame(settings.game);
  if (settings.game.empty() && settings.games.count == 0 && !settings.launched.empty()) {
    NameGame(settings.launched);
    game_.byCommand = true;
  }
  bindings_ = settings.bindings;
  repeats_ = settings.repeats;
  language_ = settings.language;
  sets_ = settings.games;
  setInUse_.reset();
  for (GameSet& set : std::span(sets_.items.data(), sets_.count)) {
    if (set.bindings.count == 0) set.bindings = DefaultBindings();
  }
  // Until a game of a set comes to the front, no repeat runs.
  if (sets_.count != 0) repeats_ = {};
}

void Trainer::Start(const WindowUnits& units) {
  units_ = units;
  if (bindings_.count == 0) bindings_ = DefaultBindings();
  const auto window = platform::UnitHandle(*units.form, units.window);
  const auto receiver = platform::UnitHandle(*units.form, units.receiver);
  // Every key of every set, each once: which set's action a press runs is decided as it comes.
  // The program keeps the union within the system's limit; a key past it would go unregistered.
  Bindings all;
  if (sets_.count == 0) AddNewKeys(all, bindings_);
  for (const GameSet& set : sets_.View()) AddNewKeys(all, set.bindings);
  // All at once: a system that confirms each key with its server confirms them together.
  const std::span<const Binding> bindings = all.View();
  const std::size_t count = bindings.size();
  std::array<platform::HotkeyChord, kMaxBindings> chords;
  std::array<std::int32_t, kMaxBindings> ids;
  for (std::size_t i = 0; i < count; ++i) chords[i] = bindings[i].chord;
  platform::RegisterHotkeys(window, receiver, {chords.data(), count}, {ids.data(), count});
  for (std::size_t i = 0; i < count; ++i) keys_[i] = RegisteredKey{bindings[i], ids[i]};
  keyCount_ = count;
  NoteRefusedKeys();
  // A code the system refused is told of in the caption, as a refused key is.
  typist_.OnOutcomeChange(&Trainer::OnTypingOutcomeChange, this);
  StartFollowingGame();
}

void Trainer::OnHotkey(std::int32_t id) {
  // 0 is "no hotkey": anyone can send the receiver a 0, and it must not match a refused key.
  if (id == 0) return;
  // The press may have been taken just before the focus left the game and the keys went back.
  RefreshGameFocus();
  const bool forTheTrainer = HotkeysAreTheTrainers();
  for (const RegisteredKey& key : Keys()) {
    if (key.id != id) continue;
    const Binding* binding = BindingInUse(key);
    if (forTheTrainer && binding) {
      asker_ = binding->chord;
      Run(binding->action, binding->chord.modifiers);
    } else if (const platform::HotkeyChord chord = key.binding.chord;
               chord.modifiers == 0 && chord.key >= '0' && chord.key <= '9') {
      // The press was taken just before the focus left the game. The key is handed back by
      // now, so the digit typed again reaches the program the user types into.
      platform::PressKey(static_cast<char>(chord.key));
    }
  }
}

void Trainer::OnDoubleClick() { SetWindowVisible(false); }

void Trainer::OnRepeatTimer(std::size_t repeat) {
  if (repeat >= repeats_.count) return;
  RefreshGameFocus();
  if (!GameIsInFront()) return;
  asker_.reset();
  typist_.TypeWhenFree(repeats_.items[repeat].code);
}

void Trainer::Run(const Action& action, std::uint8_t heldModifiers) {
  switch (action.kind) {
    case Action::Kind::ShowHide:
      ToggleWindow();
      break;
    case Action::Kind::TypeCode:
    case Action::Kind::TypeText:
      typist_.Type(action.ToType(), heldModifiers);
      break;
  }
}

void Trainer::SetWindowVisible(bool visible) {
  if (units_.form) platform::SetVisible(*units_.form, units_.window, visible);
}

void Trainer::ToggleWindow() {
  if (units_.form) SetWindowVisible(!platform::IsVisible(*units_.form, units_.window));
}

// The names of the keys the system refused, "F3, Ctrl+5", for the caption: whole names only.
void Trainer::NoteRefusedKeys() {
  refusedSize_ = 0;
  platform::LineWriter names(refusedNames_);
  for (const RegisteredKey& key : Keys()) {
    if (key.id != 0) continue;
    std::array<char, 32> name;
    const std::size_t size = ChordName(key.binding.chord, name);
    const std::size_t separator = names.size() == 0 ? 0 : 2;
    // One byte stays for the writer's NUL.
    if (size == 0 || names.size() + separator + size >= refusedNames_.size()) continue;
    if (separator != 0) names << ", ";
    names << std::string_view(name.data(), size);
  }
  refusedSize_ = names.size();
}

// ---- The named game ----

void Trainer::NameGame(std::string_view name) {
  game_ = GameWatch{};
  if (name.size() > kMaxGameNameBytes) return;
  for (std::size_t i = 0; i < name.size(); ++i) game_.name[i] = name[i];
  game_.nameSize = name.size();
}

void Trainer::StartFollowingGame() {
  if (!FollowsGames()) {
    // No focus to follow: the caption has only the refused keys to tell of, if any.
    if (refusedSize_ != 0) RefreshCaptionNote();
    return;
  }
  // Not yet looked: the first look settles the keys and the caption whatever it finds.
  game_.focus = GameFocus::NoGameNamed;
  game_.trainerElevated = platform::ThisProgramElevated();
  platform::WatchForeground(&Trainer::OnForegroundMayHaveChanged, this);
  RefreshGameFocus();
}

void Trainer::OnForegroundMayHaveChanged(void* self) {
  static_cast<Trainer*>(self)->RefreshGameFocus();
}

void Trainer::OnTypingOutcomeChange(void* self) {
  static_cast<Trainer*>(self)->RefreshCaptionNote();
}

void Trainer::RefreshGameFocus() {
  if (!FollowsGames()) return;
  platform::ForegroundProgram program;
  const bool anyInFront = platform::ReadForegroundProgram(program);
  GameFocus focus = GameFocus::Elsewhere;
  std::optional<std::size_t> set;
  if (game_.byCommand) {
    focus = DecideCommandFocus(anyInFront ? &program : nullptr, game_.trainerElevated);
  } else if (sets_.count == 0) {
    focus = DecideGameFocus(game_.Name(), anyInFront ? &program : nullptr, game_.trainerElevated);
  } else if (anyInFront) {
    set = SetInFront(program, focus);
  }
  if (focus == game_.focus && set == setInUse_) return;
  game_.focus = focus;
  if (set != setInUse_) UseSet(set);
  ApplyKeyOwnership();
  RefreshCaptionNote();
}

// The set of the game in front, and where the focus is seen from the sets' games; none when
// none of them is in front. A program the system will not name could be any of them: none is
// chosen, and the keys stay the player's.
std::optional<std::size_t> Trainer::SetInFront(const platform::ForegroundProgram& program,
                                               GameFocus& focus) const {
  focus = program.unidentified ? GameFocus::Unidentified : GameFocus::Elsewhere;
  if (program.unidentified) return std::nullopt;
  for (std::size_t i = 0; i < sets_.count; ++i) {
    const GameFocus seen = DecideGameFocus(sets_.items[i].game, &program, game_.trainerElevated);
    if (seen == GameFocus::InFront || seen == GameFocus::InFrontAsAdmin) {
      focus = seen;
      return i;
    }
  }
  return std::nullopt;
}

// Takes up the set of keys of game `index` (none: no set, and the first set's keys are the
// ones shown): its pace, its repeats on the timers, its keys in the key list.
void Trainer::UseSet(std::optional<std::size_t> index) {
  setInUse_ = index;
  const GameSet& set = sets_.items[index.value_or(0)];
  repeats_ = index ? set.repeats : Repeats{};
  if (index) typist_.SetPace(set.paceMs);
  if (!units_.form) return;
  for (std::size_t t = 0; t < units_.repeatTimers.size(); ++t) {
    const std::int32_t period = t < repeats_.count ? repeats_.items[t].seconds * 1000 : 0;
    platform::SetTimerPeriod(*units_.form, units_.repeatTimers[t], period);
  }
  if (units_.showKeys) units_.showKeys(set.bindings);
}

// What a press of `key` runs: its own binding, or with a set for each game, the binding of the
// set in use for the same key (none when that set does not bind it).
const Binding* Trainer::BindingInUse(const RegisteredKey& key) const {
  if (sets_.count == 0) return &key.binding;
  if (!setInUse_) return nullptr;
  for (const Binding& binding : sets_.items[*setInUse_].bindings.View()) {
    if (binding.chord == key.binding.chord) return &binding;
  }
  return nullptr;
}

// Each key is the trainer's while the focus allows and the set in use binds it; the player's
// otherwise.
void Trainer::ApplyKeyOwnership() {
  const bool trainers = HotkeysAreTheTrainers();
  for (RegisteredKey& key : std::span(keys_.data(), keyCount_)) {
    const bool enable = trainers && BindingInUse(key) != nullptr;
    if (key.id == 0 || key.handedBack == !enable) continue;
    key.handedBack = !enable;
    platform::EnableHotkey(key.id, enable);
  }
}

bool Trainer::HotkeysAreTheTrainers() const {
  if (sets_.count != 0) return setInUse_ && KeysBelongToTrainer(game_.focus);
  return !FollowsOneGame() || KeysBelongToTrainer(game_.focus);
}

bool Trainer::GameIsInFront() const {
  if (sets_.count != 0) return setInUse_.has_value();
  return !FollowsOneGame() || game_.focus == GameFocus::InFront ||
         game_.focus == GameFocus::InFrontAsAdmin;
}

// The sets' games, "a.exe, b.exe", for a caption that waits for them: whole names only.
std::size_t Trainer::WaitedGames(std::span<char> out) const {
  platform::LineWriter names(out);
  for (const GameSet& set : sets_.View()) {
    // One byte stays for the writer's NUL.
    const std::size_t separator = names.size() == 0 ? 0 : 2;
    if (names.size() + separator + set.game.size() >= out.size()) break;
    if (separator != 0) names << ", ";
    names << set.game;
  }
  return names.size();
}

void Trainer::RefreshCaptionNote() {
  if (!units_.form) return;
  std::array<char, 512> note;
  std::array<char, 64> asker{};
  const std::size_t askerSize = asker_ ? ChordName(*asker_, asker) : 0;
  std::array<char, 256> games{};
  std::string_view game = game_.Name();
  if (setInUse_) {
    game = sets_.items[*setInUse_].game;
  } else if (sets_.count != 0) {
    game = std::string_view(games.data(), WaitedGames(games));
  }
  const CaptionFacts facts{game_.focus,          game,
                           RefusedNames(),       typist_.refused(),
                           typist_.missing(),    std::string_view(asker.data(), askerSize),
                           setInUse_.has_value()};
  const std::size_t size = CaptionNote(facts, language_, note);
  platform::SetCaptionNote(*units_.form, units_.window, std::string_view(note.data(), size));
}

}  // namespace trainer
