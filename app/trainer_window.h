#pragma once
// The trainer's one window as a form: the window, three labels and two timers.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/form.h"
#include "trainer/bindings.h"
#include "trainer/language.h"
#include "trainer/trainer.h"

namespace app {

// Units in form order; the order is also their stacking, first on top. The form keeps each
// unit's original name (标签1 and so on) in its UnitDef.
enum : platform::UnitId {
  TrainerWindow = 0,
  Note = 1,        // 标签3: the note on the keys, right
  CreditLine = 2,  // 标签2: the credit line, middle
  KeyList = 3,     // 标签1: the key list, left; only its uncovered strip takes double-clicks
  SecondRepeatTimer = 4,  // 时钟2: types the second repeat's code
  FirstRepeatTimer = 5,   // 时钟1: types the first repeat's code
};

// The window as the program builds it: the form's units as PrepareTrainerWindow last set them
// (as the form has them until it is called).
extern const platform::Form trainerWindow;

// The trainer the window's events go to, for the whole run.
trainer::Trainer& ProgramTrainer();

// What a start may change of the form: the language of its texts, the keys the key list names,
// whether the window shows at start, the repeats its timers run (none: stopped), and whether it
// has an icon in the notification area.
struct WindowChoices {
  trainer::Language language = trainer::Language::Chinese;
  const trainer::Bindings* bindings = nullptr;  // null: the digits, as the form lists them
  bool hidden = false;
  trainer::Repeats repeats{};
  bool trayIcon = true;
};

// Sets trainerWindow's units from the form and `choices`, before the window is built.
void PrepareTrainerWindow(const WindowChoices& choices);

// The key list's text for `bindings`, from `listed` (a key list with one line per effect, each
// starting with the digit the form gives it): each line whose code has a key shows that key's
// name where the digit was; a line whose code has none stays as it is. Written into `out`;
// returns its length (the text cut at a line's end if it does not fit).
std::size_t KeyListText(std::string_view listed, const trainer::Bindings& bindings,
                        std::span<char> out);

}  // namespace app
