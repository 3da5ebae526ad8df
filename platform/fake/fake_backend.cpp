/*
 * Answers the platform's calls from a single State object: a test sets its fields, the portable
 * code's calls read them, and what was asked is recorded beside them. Nothing runs by itself. The
 * callbacks given to WatchForeground and ScheduleWake run when the test moves the focus or calls
 * FireWake, and time is a number that FireWake, YieldBriefly and the injection delays move
 * forward. LoadStartupWindow has to come before UseIcon, SetUnitText and SetTimerPeriod, which do
 * nothing without a loaded form.
 */
#include "platform/fake/fake_backend.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/utf8.h"

namespace platform {

namespace fake {

State& state() {
  static State s;
  return s;
}

// Assigns in place, so a State reference taken earlier stays valid. The pending wake-up, the
// watcher and the loaded form go too, and have to be set again.
void Reset() { state() = State{}; }

void MoveFocusTo(std::initializer_list<std::string_view> names, bool elevated) {
  ForegroundProgram program;
  for (const std::string_view name : names) program.Add(name);
  program.elevated = elevated;
  MoveFocusTo(program);
}

void MoveFocusTo(const ForegroundProgram& program) {
  // Stored before the watcher runs, since a watcher that calls ReadForegroundProgram has to find
  // the new program.
  state().foreground = program;
  if (state().foregroundWatch) state().foregroundWatch(state().foregroundWatchContext);
}

void MoveFocusToNothing() {
  state().foreground.reset();
  if (state().foregroundWatch) state().foregroundWatch(state().foregroundWatchContext);
}

bool FireWake(std::int64_t offsetMicros) {
  State& s = state();
  if (!s.wake) return false;
  const PendingWake wake = *s.wake;
  // Emptied before the callback runs, so that a wake-up the callback itself schedules is kept.
  s.wake.reset();
  // The clock never goes back: a wake-up scheduled at 1,000,000 with 5 ms and an offset of -200
  // moves it to 1,004,800, unless it is already later.
  const std::int64_t at = wake.scheduledAt + std::int64_t{wake.delayMs} * 1000 + offsetMicros;
  if (at > s.nowMicros) s.nowMicros = at;
  wake.callback(wake.context);
  return true;
}

bool UseIcon(IconCommand command) {
  State& s = state();
  if (!s.icon || !s.loaded) return false;
  CallBound(*s.loaded, s.icon->window, Event::IconCommand,
            EventArgs{{static_cast<std::int32_t>(command), 0, 0}});
  return true;
}

}  // namespace fake

void InitRuntime() {}

void LoadStartupWindow(const Form& form) {
  // Set before the Created event, because a label text or timer period set by a handler is ignored
  // unless its form is the loaded one.
  fake::state().loaded = &form;
  CallBound(form, 0, Event::Created, EventArgs{});
  if (!form.units.empty() && !form.units[0].visible) fake::state().hiddenUnits.insert(0);
}

void RunMessageLoop() {}
int FinishRuntime() { return 0; }

NativeHandle UnitHandle(const Form&, UnitId unit) { return fake::HandleOf(unit); }

void SetVisible(const Form&, UnitId unit, bool visible) {
  fake::state().visibleCalls.push_back({unit, visible});
  if (visible) {
    fake::state().hiddenUnits.erase(unit);
  } else {
    fake::state().hiddenUnits.insert(unit);
  }
}

bool IsVisible(const Form&, UnitId unit) { return fake::state().hiddenUnits.count(unit) == 0; }

InstanceClaim ClaimInstance() {
  auto& s = fake::state();
  ++s.instanceClaims;
  if (!s.otherInstanceRuns) return InstanceClaim::Claimed;
  return s.instanceRefused ? InstanceClaim::Refused : InstanceClaim::HeldElsewhere;
}

bool ShowRunningInstance() {
  ++fake::state().showRequests;
  return fake::state().otherInstanceRuns;
}

std::optional<bool> RunningInstanceElevated() {
  return fake::state().otherInstanceRuns ? fake::state().runningElevated : std::nullopt;
}

bool ClaimReplacement() {
  auto& s = fake::state();
  // A repeated claim by the holder succeeds. This has to be tested first, because its own claim
  // set replacementClaimed too, which would otherwise read as another start's.
  if (s.holdsReplacement) return true;
  if (s.replacementClaimed) return false;
  s.replacementClaimed = s.holdsReplacement = true;
  return true;
}

bool ReplaceRunningInstance() {
  auto& s = fake::state();
  ++s.replaceRequests;
  if (!s.otherInstanceRuns || !s.runningEndsWhenAsked) return false;
  s.otherInstanceRuns = false;
  return true;
}

void ShowNotice(Notice kind, std::string_view title, std::string_view text) {
  fake::state().notices.push_back({kind, std::string(title), std::string(text)});
}

void RegisterHotkeys(NativeHandle window, NativeHandle receiver,
                     std::span<const HotkeyChord> chords, std::span<std::int32_t> ids) {
  auto& s = fake::state();
  if (s.nextHotkeyId == 0) s.nextHotkeyId = kFirstHotkeyId;
  for (std::size_t i = 0; i < chords.size(); ++i) {
    s.hotkeyCalls.push_back({window, receiver, chords[i].key, chords[i].modifiers});
    // A refused chord uses up an identifier as well, which keeps identifiers and hotkeyCalls in
    // step: numbered from kFirstHotkeyId, the third chord registered gets kFirstHotkeyId + 2 and
    // stands at index 2. EnableHotkey relies on this to find the key.
    const std::int32_t id = s.nextHotkeyId++;
    ids[i] = 0;
    if (s.refusedKeys.count(chords[i].key)) continue;
    s.heldHotkeys[id] = chords[i].key;
    ids[i] = id;
  }
}

// Returns whether the key is held after the call, not whether the call changed anything. Refusal
// is looked up anew each time, so a key handed back cannot be taken again if a test has refused it
// since.
bool EnableHotkey(std::int32_t id, bool enabled) {
  auto& s = fake::state();
  if (id < kFirstHotkeyId || id >= s.nextHotkeyId) return false;
  const HotkeyKey key = s.hotkeyCalls[static_cast<std::size_t>(id - kFirstHotkeyId)].key;
  const bool held = s.heldHotkeys.count(id) > 0;
  if (held == enabled) {
    ++s.redundantHotkeyRequests;
    return held;
  }
  if (!enabled) {
    s.heldHotkeys.erase(id);
    return false;
  }
  if (s.refusedKeys.count(key)) return false;
  s.heldHotkeys[id] = key;
  return true;
}

bool ReadForegroundProgram(ForegroundProgram& program) {
  if (!fake::state().foreground) return false;
  program = *fake::state().foreground;
  return true;
}

bool ThisProgramElevated() { return fake::state().trainerElevated; }

void WatchForeground(WakeCallback callback, void* context) {
  fake::state().foregroundWatch = callback;
  fake::state().foregroundWatchContext = context;
}

void SetUnitText(const Form& form, UnitId unit, std::string_view text) {
  if (&form != fake::state().loaded || unit <= 0 ||
      static_cast<std::size_t>(unit) >= form.units.size() ||
      form.units[unit].kind != UnitKind::Label) {
    return;
  }
  fake::state().unitTexts[unit] = std::string(text);
}

void SetTimerPeriod(const Form& form, UnitId unit, std::int32_t periodMs) {
  if (&form != fake::state().loaded || unit <= 0 ||
      static_cast<std::size_t>(unit) >= form.units.size() ||
      form.units[unit].kind != UnitKind::Timer) {
    return;
  }
  fake::state().timerPeriods[unit] = periodMs;
}

void SetCaptionNote(const Form&, UnitId, std::string_view note) {
  fake::state().captionNote = std::string(note);
}

SettingsFile ReadSettingsFile(std::span<char> text, std::span<char> path) {
  const auto& s = fake::state();
  SettingsFile file;
  const std::size_t pathSize = std::min(path.size(), s.settingsPath.size());
  std::copy_n(s.settingsPath.begin(), pathSize, path.begin());
  file.path = std::string_view(path.data(), pathSize);
  if (!s.settingsReason.empty()) {
    file.status = SettingsStatus::Unreadable;
    file.reason = s.settingsReason;
  } else if (s.settingsText) {
    // Text that exactly fills the span is accepted; with one byte more, none of it is copied.
    if (s.settingsText->size() > text.size()) {
      file.status = SettingsStatus::Unreadable;
      file.reason = "too large";
      return file;
    }
    std::copy(s.settingsText->begin(), s.settingsText->end(), text.begin());
    file.status = SettingsStatus::Read;
    file.text = std::string_view(text.data(), s.settingsText->size());
  }
  return file;
}

SettingsFileMade CreateSettingsFileIfMissing(std::string_view text, std::span<char> path) {
  auto& s = fake::state();
  SettingsFileMade made;
  const std::size_t pathSize = std::min(path.size(), s.settingsPath.size());
  std::copy_n(s.settingsPath.begin(), pathSize, path.begin());
  made.path = std::string_view(path.data(), pathSize);
  // The order decides the answer: a creation reason fails the call even when the file exists, and
  // a file that exists but cannot be read counts as already there and is left alone.
  if (!s.settingsCreationReason.empty()) {
    made.reason = s.settingsCreationReason;
  } else if (s.settingsText || !s.settingsReason.empty()) {
    made.status = SettingsCreation::AlreadyThere;
  } else {
    s.settingsText = std::string(text);
    made.status = SettingsCreation::Created;
  }
  return made;
}

bool ShowNotificationIcon(const Form&, UnitId window, const IconMenuTexts& texts) {
  auto& s = fake::state();
  if (!s.notificationArea) return false;
  s.icon = fake::ShownIcon{window, std::string(texts.show), std::string(texts.hide),
                           std::string(texts.openSettings), std::string(texts.quit)};
  return true;
}

void CloseWindow(const Form&, UnitId) { ++fake::state().closeRequests; }

bool OpenInEditor(std::string_view path) {
  fake::state().editedFiles.emplace_back(path);
  return fake::state().editorOpens;
}

// A US layout's letters and digits, each letter's key by its capital, as a Windows virtual key
// would be; anything else has no key.
std::optional<Key> KeyFor(char ch) {
  const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
  if (!letter && !(ch >= '0' && ch <= '9')) return std::nullopt;
  const auto code = static_cast<std::uint8_t>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  // The letters' set-1 scan codes, as a US layout gives them; 0 for anything else.
  constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr std::uint8_t kRowStart[] = {0x10, 0x1E, 0x2C};
  std::uint8_t scanCode = 0;
  for (int row = 0; row < 3; ++row) {
    // For example, 'd' becomes 'D', found at 2 in the second row, whose start 0x1E gives scan code
    // 0x20. A digit is in no row and keeps 0.
    const std::size_t at = kRows[row].find(static_cast<char>(code));
    if (at != std::string_view::npos) scanCode = static_cast<std::uint8_t>(kRowStart[row] + at);
  }
  return Key{code, scanCode};
}

KeyboardLayout LayoutInUse() { return 0; }

std::optional<TypedKey> TypedKeyFor(char ch, KeyboardLayout) {
  const auto& s = fake::state();
  // Past this check the character is printable ASCII, 0x20 to 0x7E, and each of those is found by
  // KeyFor, kShiftedDigits or kSymbols, so one of the branches below sets the key.
  if (ch < 0x20 || ch >= 0x7f || s.layoutLacks.find(ch) != std::string::npos) return std::nullopt;
  // A US layout: the unshifted and shifted character of each key but the letters and digits,
  // by the key's Windows virtual key.
  struct SymbolKey {
    std::uint8_t code;
    char plain, shifted;
  };
  constexpr SymbolKey kSymbols[] = {
      {0x20, ' ', ' '}, {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},
      {0xBD, '-', '_'}, {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},
      {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
  };
  constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  constexpr Key kShift{0xA0, 0x2A};
  TypedKey press;
  bool shifted = ch >= 'A' && ch <= 'Z';
  if (const std::optional<Key> key = KeyFor(ch)) {
    press.key = *key;
  } else if (const std::size_t digit = kShiftedDigits.find(ch); digit != std::string_view::npos) {
    // The index is the digit: '%' stands at 5, so it is typed as Shift with the 5 key.
    press.key = *KeyFor(static_cast<char>('0' + digit));
    shifted = true;
  } else {
    for (const SymbolKey& symbol : kSymbols) {
      if (symbol.plain != ch && symbol.shifted != ch) continue;
      press.key = Key{symbol.code, 0};
      shifted = symbol.plain != ch;
    }
  }
  if (shifted) press.modifiers[press.modifierCount++] = kShift;
  if (s.altGrCharacters.find(ch) != std::string::npos) {
    press.modifiers[press.modifierCount++] = Key{0xA2, 0x1D};
    press.modifiers[press.modifierCount++] = Key{0xA5, kScanCodePrefix | 0x38};
  }
  return press;
}

std::optional<Key> KeyForName(NamedKey name) {
  if (fake::state().namedKeysLacking.count(name) != 0) return std::nullopt;
  constexpr std::uint8_t kCodes[] = {0x0D, 0x09, 0x20, 0x1B, 0x08, 0x26, 0x28, 0x25, 0x27};
  const auto index = static_cast<std::size_t>(name);
  // Depends on the order of NamedKey: the first nine values index the table, and later ones count
  // on from F1 at 0x70, so the value after F1 gives 0x71.
  if (index < std::size(kCodes)) return Key{kCodes[index], 0};
  return Key{static_cast<std::uint8_t>(0x70 + index - static_cast<std::size_t>(NamedKey::F1)), 0};
}

namespace {

// Records the event unless the system refuses it; returns whether it was taken.
bool RecordKeyEvent(KeyEvent event) {
  auto& s = fake::state();
  if (s.keyEventsBeforeRefusal) {
    if (*s.keyEventsBeforeRefusal == 0) return false;
    --*s.keyEventsBeforeRefusal;
  }
  if (!s.injectionDelays.empty()) {
    // The number of events already recorded picks the delay: with delays of 100 and 300, three
    // events are stamped 100, 400 and 500 after the starting time.
    s.nowMicros += s.injectionDelays[s.keyEvents.size() % s.injectionDelays.size()];
  }
  s.keyEvents.push_back(event);
  s.keyEventTimes.push_back(s.nowMicros);
  return true;
}

}  // namespace

// Stops at the first refused stroke, so the count returned is also the index of the first stroke
// not taken. When none is taken, no block is recorded.
std::size_t InjectKeyStrokes(std::span<const KeyStroke> strokes) {
  std::size_t taken = 0;
  while (taken < strokes.size()) {
    const KeyStroke& stroke = strokes[taken];
    if (!RecordKeyEvent(KeyEvent{stroke.key.code, stroke.key.scanCode, stroke.up})) break;
    ++taken;
  }
  if (taken > 0) fake::state().keyBlocks.push_back(taken);
  return taken;
}

std::size_t HeldModifierKeys(std::uint8_t modifiers, std::span<HeldModifier> keys) {
  std::size_t count = 0;
  for (const HeldModifier& held : fake::state().heldModifierKeys) {
    // A held key matches if it shares at least one bit with the request. Once `keys` is full,
    // further matches are dropped.
    if ((held.modifiers & modifiers) == 0 || count == keys.size()) continue;
    keys[count++] = held;
  }
  return count;
}

// As the Windows backend's: an unassigned virtual key without a scan code.
std::optional<Key> LoneModifierMask() { return Key{0xE8, 0}; }

bool KeyDown(Key key) {
  if (!RecordKeyEvent(KeyEvent{key.code, key.scanCode, false})) return false;
  fake::state().keyBlocks.push_back(1);
  return true;
}
bool KeyUp(Key key) {
  if (!RecordKeyEvent(KeyEvent{key.code, key.scanCode, true})) return false;
  fake::state().keyBlocks.push_back(1);
  return true;
}

InputMethodState ReadInputMethod() { return fake::state().inputMethod; }

void SetInputMethodOpen(bool open) {
  auto& s = fake::state();
  // An unknown input method cannot be switched, and the request leaves no record. For a known one
  // it is recorded even if the state stays the same.
  if (!s.inputMethod.known) return;
  s.inputMethod.open = open;
  s.inputMethodChanges.push_back({open, s.keyEvents.size(), s.nowMicros});
}

bool FocusedWindowAnswers() {
  auto& s = fake::state();
  s.focusedWindowAsked.push_back(s.nowMicros);
  return s.nowMicros >= s.focusedWindowBusyUntil;
}

std::int64_t MonotonicMicros() { return fake::state().nowMicros; }

// Time has to pass here, or a loop that waits on the clock or on FocusedWindowAnswers would never
// end. Ten calls make 1 ms.
void YieldBriefly() { fake::state().nowMicros += 100; }

// There is one slot: a new request replaces the pending one, whose callback then never runs. The
// present clock is kept with it because FireWake counts the delay from there.
void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context) {
  fake::state().wake = fake::PendingWake{delayMs, callback, context, fake::state().nowMicros};
}

void CancelWake() { fake::state().wake.reset(); }

CommandStart StartCommand(std::span<const std::string_view> command, std::span<char> reason,
                          std::size_t& reasonSize) {
  reasonSize = 0;
  // The local name hides the namespace from here on, but a name before `::` is looked up only
  // among namespaces, types and templates, so the initializer still reaches fake::state.
  fake::State& fake = fake::state();
  if (fake.commandStart != CommandStart::Started) {
    LineWriter line(reason);
    line << fake.commandRefusal;
    reasonSize = line.size();
    return fake.commandStart;
  }
  fake.startedCommand.emplace(command.begin(), command.end());
  return CommandStart::Started;
}

void WaitForCommand() { fake::state().waitedForCommand = true; }

std::optional<int> CommandExitStatus() {
  // A status set by the test shows only once a command has started; before that the answer is
  // none, the same as for a command still running.
  return fake::state().startedCommand ? fake::state().commandExitStatus : std::nullopt;
}

}  // namespace platform
