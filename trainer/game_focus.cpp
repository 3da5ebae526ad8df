#include "trainer/game_focus.h"

#include "platform/utf8.h"
#include "trainer/code_table.h"
#include "trainer/state.h"

namespace trainer {

namespace {

// One code point from the front of `text`, which loses it. A byte that starts no well-formed
// UTF-8 character stands for itself, apart from every real code point, so such names still
// compare byte for byte, and an overlong form never passes for the letter it spells.
char32_t TakeCodePoint(std::string_view& text) {
  const platform::Utf8Char character = platform::DecodeUtf8(text);
  if (character.length == 0) {
    const char32_t raw = 0x110000 + static_cast<unsigned char>(text[0]);
    text.remove_prefix(1);
    return raw;
  }
  text.remove_prefix(character.length);
  return character.point;
}

// The lower-case partner of a capital letter in the scripts that file names of games use most;
// any other code point is its own.
char32_t Folded(char32_t c) {
  const auto inRange = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (inRange('A', 'Z')) return c + 0x20;
  if (c < 0xC0) return c;
  if (inRange(0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  // Latin Extended-A pairs capitals and small letters, even-odd or odd-even by stretch.
  if ((inRange(0x100, 0x12F) || inRange(0x132, 0x137) || inRange(0x14A, 0x177)) && c % 2 == 0) {
    return c + 1;
  }
  if ((inRange(0x139, 0x148) || inRange(0x179, 0x17E)) && c % 2 == 1) return c + 1;
  if (c == 0x178) return 0xFF;
  if (inRange(0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (inRange(0x400, 0x40F)) return c + 0x50;
  if (inRange(0x410, 0x42F)) return c + 0x20;
  if (inRange(0xFF21, 0xFF3A)) return c + 0x20;  // full-width Latin capitals
  return c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    if (Folded(TakeCodePoint(a)) != Folded(TakeCodePoint(b))) return false;
  }
  return a.empty() && b.empty();
}

std::string_view WithoutExe(std::string_view name) {
  constexpr std::string_view kExe = ".exe";
  if (name.size() >= kExe.size() &&
      SameIgnoringCase(std::string_view(name.data() + name.size() - kExe.size(), kExe.size()),
                       kExe)) {
    name.remove_suffix(kExe.size());
  }
  return name;
}

void TakeOrHandBackHotkeys(bool take) {
  State& state = TheState();
  if (state.game.hotkeysTaken == take) return;
  state.game.hotkeysTaken = take;
  for (const RegisteredKey& key : state.Keys()) {
    if (key.id != 0) platform::EnableHotkey(key.id, take);
  }
}

void OnForegroundMayHaveChanged(void*) { RefreshGameFocus(); }

// The keys are the trainer's only where what it types can arrive: not in another program, and
// not in an elevated game, which the system keeps the trainer's input from (Ctrl and Alt
// hotkeys still reach the trainer over it, and the game would lose them for nothing).
bool KeysBelongToTrainer(GameFocus focus) {
  return focus != GameFocus::Elsewhere && focus != GameFocus::InFrontAsAdmin;
}

}  // namespace

void RefreshCaptionNote() {
  const State& state = TheState();
  if (!state.units.form) return;
  std::array<char, 512> note;
  const CaptionFacts facts{state.game.focus, state.game.Name(), state.RefusedNames(),
                           state.typist.refused()};
  const std::size_t size = CaptionNote(facts, state.language, note);
  platform::SetCaptionNote(*state.units.form, state.units.window,
                           std::string_view(note.data(), size));
}

bool NamesGame(std::string_view game, std::string_view candidate) {
  return !game.empty() && SameIgnoringCase(WithoutExe(game), WithoutExe(candidate));
}

GameFocus DecideGameFocus(std::string_view game, const platform::ForegroundProgram* program,
                          bool trainerElevated) {
  if (game.empty()) return GameFocus::NoGameNamed;
  if (!program) return GameFocus::Elsewhere;
  if (program->unidentified) return GameFocus::Unidentified;
  for (std::size_t i = 0; i < program->count; ++i) {
    if (!NamesGame(game, program->Name(i))) continue;
    // The system keeps a less privileged program's hotkeys from an elevated program's window.
    return program->elevated && !trainerElevated ? GameFocus::InFrontAsAdmin : GameFocus::InFront;
  }
  return GameFocus::Elsewhere;
}

std::size_t CaptionNote(const CaptionFacts& facts, Language language, std::span<char> out) {
  const bool english = language == Language::English;
  platform::LineWriter note(out);
  switch (facts.focus) {
    case GameFocus::NoGameNamed:
    case GameFocus::InFront:
      break;
    case GameFocus::Elsewhere:
      // " — 等待 NAME"
      note << (english ? " \xE2\x80\x94 waiting for " : " \xE2\x80\x94 \xE7\xAD\x89\xE5\xBE\x85 ")
           << facts.game;
      break;
    case GameFocus::InFrontAsAdmin:
      // " — 请以管理员身份运行修改器 (run the trainer as administrator)"
      note << (english
                   ? " \xE2\x80\x94 run the trainer as administrator"
                   : " \xE2\x80\x94 \xE8\xAF\xB7\xE4\xBB\xA5\xE7\xAE\xA1\xE7\x90\x86\xE5\x91\x98"
                     "\xE8\xBA\xAB\xE4\xBB\xBD\xE8\xBF\x90\xE8\xA1\x8C\xE4\xBF\xAE\xE6\x94\xB9\xE5"
                     "\x99\xA8"
                     " (run the trainer as administrator)");
      break;
    case GameFocus::Unidentified:
      // " — 无法识别前台程序 (the program in front could not be identified)"
      note << (english
                   ? " \xE2\x80\x94 the program in front could not be identified"
                   : " \xE2\x80\x94 \xE6\x97\xA0\xE6\xB3\x95\xE8\xAF\x86\xE5\x88\xAB\xE5\x89\x8D"
                     "\xE5\x8F\xB0\xE7\xA8\x8B\xE5\xBA\x8F (the program in front could not be "
                     "identified)");
      break;
  }
  if (facts.codeRefused) {
    // " — 无法输入代码 (the code could not be typed)"
    note << (english ? " \xE2\x80\x94 the code could not be typed"
                     : " \xE2\x80\x94 \xE6\x97\xA0\xE6\xB3\x95\xE8\xBE\x93\xE5\x85\xA5\xE4\xBB\xA3"
                       "\xE7\xA0\x81 (the code could not be typed)");
  }
  if (!facts.refusedKeys.empty()) {
    // " — 按键已被其他程序占用: KEYS"
    note << (english ? " \xE2\x80\x94 keys held by another program: "
                     : " \xE2\x80\x94 \xE6\x8C\x89\xE9\x94\xAE\xE5\xB7\xB2\xE8\xA2\xAB\xE5\x85\xB6"
                       "\xE4\xBB\x96\xE7\xA8\x8B\xE5\xBA\x8F\xE5\x8D\xA0\xE7\x94\xA8: ")
         << facts.refusedKeys;
  }
  return note.size();
}

void NameGame(std::string_view name) {
  GameWatch& watch = TheState().game;
  watch = GameWatch{};
  if (name.size() > kMaxGameNameBytes) return;
  for (std::size_t i = 0; i < name.size(); ++i) watch.name[i] = name[i];
  watch.nameSize = name.size();
}

void StartFollowingGame() {
  GameWatch& watch = TheState().game;
  if (watch.nameSize == 0) {
    // No focus to follow: the caption has only the refused keys to tell of, if any.
    if (!TheState().RefusedNames().empty()) RefreshCaptionNote();
    return;
  }
  // Not yet looked: the first look settles the keys and the caption whatever it finds.
  watch.focus = GameFocus::NoGameNamed;
  watch.trainerElevated = platform::ThisProgramElevated();
  platform::WatchForeground(&OnForegroundMayHaveChanged, nullptr);
  RefreshGameFocus();
}

void RefreshGameFocus() {
  GameWatch& watch = TheState().game;
  if (watch.nameSize == 0) return;
  platform::ForegroundProgram program;
  const bool anyInFront = platform::ReadForegroundProgram(program);
  const GameFocus focus =
      DecideGameFocus(watch.Name(), anyInFront ? &program : nullptr, watch.trainerElevated);
  if (focus == watch.focus) return;
  watch.focus = focus;
  TakeOrHandBackHotkeys(KeysBelongToTrainer(focus));
  RefreshCaptionNote();
}

bool HotkeysAreTheTrainers() {
  const GameWatch& watch = TheState().game;
  return watch.nameSize == 0 || KeysBelongToTrainer(watch.focus);
}

bool GameIsInFront() {
  const GameFocus focus = TheState().game.focus;
  return TheState().game.nameSize == 0 || focus == GameFocus::InFront ||
         focus == GameFocus::InFrontAsAdmin;
}

}  // namespace trainer
