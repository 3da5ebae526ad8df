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
  bindings_ = settings.bindings;
  repeats_ = settings.repeats;
  language_ = settings.language;
}

void Trainer::Start(const WindowUnits& units) {
  units_ = units;
  if (bindings_.count == 0) bindings_ = DefaultBindings();
  const auto window = platform::UnitHandle(*units.form, units.window);
  const auto receiver = platform::UnitHandle(*units.form, units.receiver);
  // All at once: a system that confirms each key with its server confirms them together.
  const std::span<const Binding> bindings = bindings_.View();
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
    if (forTheTrainer) {
      asker_ = key.binding.chord;
      Run(key.binding.action, key.binding.chord.modifiers);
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
      // However it was hidden (a double-click, the hidden setting, this key).
      if (units_.form) SetWindowVisible(!platform::IsVisible(*units_.form, units_.window));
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
  if (game_.nameSize == 0) {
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
  if (game_.nameSize == 0) return;
  platform::ForegroundProgram program;
  const bool anyInFront = platform::ReadForegroundProgram(program);
  const GameFocus focus =
      DecideGameFocus(game_.Name(), anyInFront ? &program : nullptr, game_.trainerElevated);
  if (focus == game_.focus) return;
  game_.focus = focus;
  TakeOrHandBackHotkeys(KeysBelongToTrainer(focus));
  RefreshCaptionNote();
}

void Trainer::TakeOrHandBackHotkeys(bool take) {
  if (game_.hotkeysHandedBack == !take) return;
  game_.hotkeysHandedBack = !take;
  for (const RegisteredKey& key : Keys()) {
    if (key.id != 0) platform::EnableHotkey(key.id, take);
  }
}

bool Trainer::HotkeysAreTheTrainers() const {
  return game_.nameSize == 0 || KeysBelongToTrainer(game_.focus);
}

bool Trainer::GameIsInFront() const {
  return game_.nameSize == 0 || game_.focus == GameFocus::InFront ||
         game_.focus == GameFocus::InFrontAsAdmin;
}

void Trainer::RefreshCaptionNote() {
  if (!units_.form) return;
  std::array<char, 512> note;
  std::array<char, 64> asker{};
  const std::size_t askerSize = asker_ ? ChordName(*asker_, asker) : 0;
  const CaptionFacts facts{game_.focus,       game_.Name(),
                           RefusedNames(),    typist_.refused(),
                           typist_.missing(), std::string_view(asker.data(), askerSize)};
  const std::size_t size = CaptionNote(facts, language_, note);
  platform::SetCaptionNote(*units_.form, units_.window, std::string_view(note.data(), size));
}

}  // namespace trainer
