/*
 * Decides where the keyboard focus is as seen from the game, and words the caption's note about
 * it. DecideGameFocus goes by the names of the program in front, DecideCommandFocus by whether
 * that program belongs to the launched command; both give a GameFocus. CaptionNote turns that
 * value and the other facts into text. Nothing is kept between calls, so each answer depends on
 * the arguments alone.
 */
#include "trainer/game_focus.h"

#include "platform/utf8.h"
#include "trainer/names.h"

namespace trainer {

namespace {

std::string_view WithoutExe(std::string_view name) {
  constexpr std::string_view kExe = ".exe";
  // The length is tested first: for a name under four bytes the subtraction would wrap. At most
  // one suffix goes, so "Game.EXE" becomes "Game" and "a.exe.exe" becomes "a.exe".
  if (name.size() >= kExe.size() &&
      SameIgnoringCase(std::string_view(name.data() + name.size() - kExe.size(), kExe.size()),
                       kExe)) {
    name.remove_suffix(kExe.size());
  }
  return name;
}

}  // namespace

bool NamesGame(std::string_view game, std::string_view candidate) {
  // An empty game is turned away first, or it would match a candidate that is empty or just
  // ".exe".
  return !game.empty() && SameIgnoringCase(WithoutExe(game), WithoutExe(candidate));
}

GameFocus DecideGameFocus(std::string_view game, const platform::ForegroundProgram* program,
                          bool trainerElevated) {
  // This comes before the null test, so that with no game named the answer is the same even when
  // nothing has the focus.
  if (game.empty()) return GameFocus::NoGameNamed;
  if (!program) return GameFocus::Elsewhere;
  if (program->unidentified) return GameFocus::Unidentified;
  // A program can go by several names; the first that matches settles the answer.
  for (std::size_t i = 0; i < program->count; ++i) {
    if (!NamesGame(game, program->Name(i))) continue;
    // The system keeps a less privileged program's hotkeys from an elevated program's window.
    return program->elevated && !trainerElevated ? GameFocus::InFrontAsAdmin : GameFocus::InFront;
  }
  return GameFocus::Elsewhere;
}

GameFocus DecideCommandFocus(const platform::ForegroundProgram* program, bool trainerElevated) {
  if (!program) return GameFocus::Elsewhere;
  // An empty ofCommand means not known, which differs from false: Unidentified leaves the hotkeys
  // with the trainer, Elsewhere gives them up.
  if (!program->ofCommand) return GameFocus::Unidentified;
  if (!*program->ofCommand) return GameFocus::Elsewhere;
  return program->elevated && !trainerElevated ? GameFocus::InFrontAsAdmin : GameFocus::InFront;
}

std::size_t CaptionNote(const CaptionFacts& facts, Language language, std::span<char> out) {
  const bool english = language == Language::English;
  platform::LineWriter note(out);
  switch (facts.focus) {
    case GameFocus::NoGameNamed:
      break;
    case GameFocus::InFront:
      // " — 按键用于 NAME"
      if (facts.setOfGame) {
        note << (english ? " \xE2\x80\x94 keys for "
                         : " \xE2\x80\x94 \xE6\x8C\x89\xE9\x94\xAE"
                           "\xE7\x94\xA8\xE4\xBA\x8E ")
             << facts.game;
      }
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
  if (!facts.missing.empty()) {
    // " — F5: 键盘布局无法输入 '@' (the keyboard layout cannot type '@')"
    note << " \xE2\x80\x94 ";
    if (!facts.missingFor.empty()) note << facts.missingFor << ": ";
    // The Chinese note puts the English sentence in parentheses after its own; the bracket opened
    // here is closed by the shared line below.
    if (!english) {
      note << "\xE9\x94\xAE\xE7\x9B\x98\xE5\xB8\x83\xE5\xB1\x80\xE6\x97\xA0\xE6\xB3\x95\xE8\xBE"
              "\x93\xE5\x85\xA5 '"
           << facts.missing << "' (";
    }
    note << "the keyboard layout cannot type '" << facts.missing << (english ? "'" : "')");
  }
  // Added whatever the focus is, so parts can follow one another: waiting for "a.exe" with F3
  // refused gives " — waiting for a.exe — keys held by another program: F3".
  if (!facts.refusedKeys.empty()) {
    // " — 按键已被其他程序占用: KEYS"
    note << (english ? " \xE2\x80\x94 keys held by another program: "
                     : " \xE2\x80\x94 \xE6\x8C\x89\xE9\x94\xAE\xE5\xB7\xB2\xE8\xA2\xAB\xE5\x85\xB6"
                       "\xE4\xBB\x96\xE7\xA8\x8B\xE5\xBA\x8F\xE5\x8D\xA0\xE7\x94\xA8: ")
         << facts.refusedKeys;
  }
  return note.size();
}

}  // namespace trainer
