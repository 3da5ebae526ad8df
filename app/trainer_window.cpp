#include "app/trainer_window.h"

#include <algorithm>
#include <array>

#include "app/form_texts.h"
#include "app/settings_file.h"
#include "platform/backend.h"
#include "trainer/code_table.h"
#include "trainer/code_text.h"
#include "trainer/trainer.h"

namespace app {

namespace {

using platform::Bind;
using platform::Event;
using platform::EventBinding;
using platform::TextLayout;
using platform::UnitKind;

// The texts are kept as the code page 936 bytes the form was made with; the runtime decodes
// them for display, so they read right whatever the system's code page.

using form_texts::kCaption;
using form_texts::kCredit;
using form_texts::kKeyList;
using form_texts::kNote;

constexpr platform::FontSpec kKeyListFont{form_texts::kKeyListFace, -16, 400};
constexpr platform::FontSpec kStockFont{};

constexpr std::array kFormUnits{
    //                      name       kind               left top  width height visible text
    platform::UnitDef{"TrainerWindow", UnitKind::Window, 50, 50, 380, 184, true, kCaption},
    platform::UnitDef{"标签3", UnitKind::Label, 216, 0, 160, 152, true, kNote, kStockFont,
                      TextLayout::SingleLineCentred},
    platform::UnitDef{"标签2", UnitKind::Label, 120, 0, 128, 152, true, kCredit, kStockFont,
                      TextLayout::SingleLineCentred},
    platform::UnitDef{"标签1", UnitKind::Label, 0, 1, 376, 151, true, kKeyList, kKeyListFont,
                      TextLayout::WrappedFromTop},
    platform::UnitDef{"时钟2", UnitKind::Timer, 152, 176, 56, 32, false, {}},
    platform::UnitDef{"时钟1", UnitKind::Timer, 56, 160, 56, 40, false, {}},
};

// What a start builds: the form's units, with the choices of PrepareTrainerWindow.
constinit std::array<platform::UnitDef, kFormUnits.size()> units = kFormUnits;
constinit std::array<char, 1024> keyListText{};

// The code a key-list line stands for: the line of a digit key is that key's code, and line 7,
// whose key types nothing, stands for the last code.
std::string_view CodeOfLine(char digit) {
  for (const trainer::DigitCode& key : trainer::kDigitCodes) {
    if (key.key == static_cast<platform::HotkeyKey>(digit)) return key.code;
  }
  return trainer::kCodes.back();
}

const trainer::Binding* FirstBindingOf(const trainer::Bindings& bindings, std::string_view code) {
  for (const trainer::Binding& binding : bindings.View()) {
    if (binding.action == trainer::Action::Type(code)) return &binding;
  }
  return nullptr;
}

// Lives as long as the process, built with it: nothing of it runs when statics are torn down.
constinit trainer::Trainer programTrainer;

// The key list as the form lists it in the window's language, and the text it shows for the set
// of keys of the game in front, kept while the window shows it.
constinit std::string_view listedKeys = kKeyList;
constinit std::array<char, 1024> shownKeys{};

void ShowKeys(const trainer::Bindings& bindings) {
  const std::size_t size = KeyListText(listedKeys, bindings, shownKeys);
  platform::SetUnitText(trainerWindow, KeyList, std::string_view(shownKeys.data(), size));
}

// Whether the window has a notification icon, and its menu's texts, as PrepareTrainerWindow set
// them.
constinit bool trayIcon = true;
constinit platform::IconMenuTexts iconMenu{};

// The trainer works on this form's window, and its hotkeys' presses arrive at the key list.
void OnWindowCreated() {
  programTrainer.Start(
      {&trainerWindow, TrainerWindow, KeyList, {FirstRepeatTimer, SecondRepeatTimer}, &ShowKeys});
  if (trayIcon) platform::ShowNotificationIcon(trainerWindow, TrainerWindow, iconMenu);
}
void OnIconCommand(std::int32_t command) {
  switch (static_cast<platform::IconCommand>(command)) {
    case platform::IconCommand::ShowOrHide:
      programTrainer.ToggleWindow();
      break;
    case platform::IconCommand::Show:
    case platform::IconCommand::Hide:
      programTrainer.SetWindowVisible(command == static_cast<int>(platform::IconCommand::Show));
      break;
    case platform::IconCommand::OpenSettings:
      OpenSettingsFile(trainerWindow.units[TrainerWindow].text);
      break;
    case platform::IconCommand::Quit:
      // As the close button: the exit routine lets go of any key a paced code holds.
      platform::CloseWindow(trainerWindow, TrainerWindow);
      break;
  }
}
void OnHotkeyPressed(std::int32_t id) { programTrainer.OnHotkey(id); }
void OnKeyListDoubleClick() { programTrainer.OnDoubleClick(); }
void OnFirstRepeatTimer() { programTrainer.OnRepeatTimer(0); }
void OnSecondRepeatTimer() { programTrainer.OnRepeatTimer(1); }

constexpr std::array kBindings{
    EventBinding{TrainerWindow, Event::Created, Bind<&OnWindowCreated>},
    EventBinding{TrainerWindow, Event::IconCommand, Bind<&OnIconCommand>},
    EventBinding{KeyList, Event::Feedback, Bind<&OnHotkeyPressed>},
    EventBinding{KeyList, Event::DoubleClick, Bind<&OnKeyListDoubleClick>},
    EventBinding{FirstRepeatTimer, Event::Periodic, Bind<&OnFirstRepeatTimer>},
    EventBinding{SecondRepeatTimer, Event::Periodic, Bind<&OnSecondRepeatTimer>},
};

// Pink, blue-violet, green, top to bottom.
constexpr std::array kGradient{
    platform::Rgb{255, 80, 128},
    platform::Rgb{88, 48, 224},
    platform::Rgb{0, 255, 0},
};

}  // namespace

constinit const platform::Form trainerWindow{units, kBindings, kGradient,
                                             platform::WindowSettings{true, "DEFAULT_ICON"}};

trainer::Trainer& ProgramTrainer() { return programTrainer; }

namespace {

// The notification icon's menu in `language`.
platform::IconMenuTexts IconMenuTextsIn(trainer::Language language) {
  if (language == trainer::Language::English) {
    return {"Show", "Hide", "Open settings file", "Quit"};
  }
  // 显示, 隐藏, 打开设置文件, 退出
  return {"\xe6\x98\xbe\xe7\xa4\xba", "\xe9\x9a\x90\xe8\x97\x8f",
          "\xe6\x89\x93\xe5\xbc\x80\xe8\xae\xbe\xe7\xbd\xae\xe6\x96\x87\xe4\xbb\xb6",
          "\xe9\x80\x80\xe5\x87\xba"};
}

// The key list's lines: as many as its label has room for, each at most as wide as the strip the
// other labels leave free (120 pixels: 15 characters of the list's ASCII, 8 pixels each).
constexpr std::size_t kKeyListLines = 9;
constexpr std::size_t kKeyListColumns = 15;

// The form's line for a code, with the name of the first key bound to it in place of its digit,
// or as it is when no key is: empty when it does not fit.
std::size_t FormLine(std::string_view line, const trainer::Bindings& bindings,
                     std::span<char> out) {
  std::array<char, 32> name;
  std::size_t nameSize = 0;
  std::string_view rest = line;
  if (const trainer::Binding* binding = FirstBindingOf(bindings, CodeOfLine(line[0]))) {
    nameSize = trainer::ChordName(binding->chord, name);
    if (nameSize > 0) rest.remove_prefix(1);
  }
  if (nameSize + rest.size() > out.size()) return 0;
  std::size_t size = 0;
  for (std::size_t i = 0; i < nameSize; ++i) out[size++] = name[i];
  for (const char c : rest) out[size++] = c;
  return size;
}

// "KEY TEXT" for a code of the player's own, the text cut to the strip's width (to its first
// characters at least, after a long key name).
std::size_t OwnCodeLine(const trainer::Binding& binding, std::span<char> out) {
  constexpr std::size_t kLeastShown = 4;
  std::array<char, 32 + 1 + kKeyListColumns + 1> line;
  std::size_t size = trainer::ChordName(binding.chord, std::span(line).first(32));
  line[size++] = ' ';
  const std::size_t room = std::max(kKeyListColumns - std::min(size, kKeyListColumns), kLeastShown);
  size += trainer::ShowCodeText(binding.action.code, std::span(line).subspan(size, room + 1));
  if (size > out.size()) return 0;
  for (std::size_t i = 0; i < size; ++i) out[i] = line[i];
  return size;
}

}  // namespace

std::size_t KeyListText(std::string_view listed, const trainer::Bindings& bindings,
                        std::span<char> out) {
  constexpr std::string_view kBreak = "\r\n";
  bool anyOwn = false;
  for (const trainer::Binding& binding : bindings.View()) {
    anyOwn = anyOwn || binding.action.kind == trainer::Action::Kind::TypeText;
  }
  std::size_t size = 0, lines = 0;
  // Before each line but the first.
  const auto startLine = [&]() {
    if (lines++ == 0) return true;
    if (kBreak.size() > out.size() - size) return false;
    for (const char c : kBreak) out[size++] = c;
    return true;
  };
  while (!listed.empty()) {
    const std::size_t end = listed.find(kBreak);
    const std::string_view line(listed.data(), end == std::string_view::npos ? listed.size() : end);
    listed.remove_prefix(end == std::string_view::npos ? listed.size() : end + kBreak.size());
    // With codes of the player's own, the room goes to the keys bound: the codes no key types
    // make way.
    if (anyOwn && !FirstBindingOf(bindings, CodeOfLine(line[0]))) continue;
    if (!startLine()) return size;
    const std::size_t written = FormLine(line, bindings, out.subspan(size));
    if (written == 0) return size;
    size += written;
  }
  for (const trainer::Binding& binding : bindings.View()) {
    if (binding.action.kind != trainer::Action::Kind::TypeText) continue;
    if (lines >= kKeyListLines || !startLine()) break;
    size += OwnCodeLine(binding, out.subspan(size));
  }
  return size;
}

void PrepareTrainerWindow(const WindowChoices& choices) {
  units = kFormUnits;
  const bool english = choices.language == trainer::Language::English;
  if (english) {
    units[TrainerWindow].text = form_texts::english::kCaption;
    units[CreditLine].text = form_texts::english::kCredit;
    units[Note].text = form_texts::english::kNote;
    units[KeyList].font = kStockFont;
  }
  const std::string_view listed = english ? form_texts::english::kKeyList : kKeyList;
  listedKeys = listed;
  units[KeyList].text = choices.bindings
                            ? std::string_view(keyListText.data(),
                                               KeyListText(listed, *choices.bindings, keyListText))
                            : listed;
  units[TrainerWindow].visible = !choices.hidden;
  trayIcon = choices.trayIcon;
  iconMenu = IconMenuTextsIn(choices.language);
  const std::span<const trainer::Repeat> repeats = choices.repeats.View();
  constexpr platform::UnitId kTimers[] = {FirstRepeatTimer, SecondRepeatTimer};
  for (std::size_t i = 0; i < repeats.size(); ++i) {
    units[kTimers[i]].timerPeriodMs = repeats[i].seconds * 1000;
  }
}

}  // namespace app
