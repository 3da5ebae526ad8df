#include <algorithm>
#include <iterator>

#include "platform/keyboard.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// As many events as one SendInput takes here: a whole block of the portable code's.
constexpr std::size_t kEventsPerCall = kMaxBlockStrokes;

// Unassigned: Windows gives the virtual key no meaning and no layout puts a character on it.
constexpr BYTE kUnassignedVirtualKey = 0xE8;

// The key's code is its virtual key. A key announced with a prefix byte goes out as an extended
// key: Windows then gives it its own scan code (right Ctrl 0xE01D, not the left one's 0x1D) in
// raw input and DirectInput, and keeps the left and right key apart.
INPUT KeyEvent(Key key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key.code;
  input.ki.wScan = static_cast<WORD>(key.scanCode & 0xFF);
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) |
                     ((key.scanCode & 0xFF00) == kScanCodePrefix ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

// What SendInput returns is how many events it put in; it puts in none while a secure desktop
// (a UAC prompt, Ctrl+Alt+Del, the lock screen) has the input.
std::size_t Send(const INPUT* events, std::size_t count) {
  const win32::KeyboardWatchPause pause;
  return SendInput(static_cast<UINT>(count), const_cast<INPUT*>(events), sizeof(INPUT));
}

// The scan code the layout gives a virtual key, with its prefix byte for an extended key.
std::uint16_t ScanCodeOf(BYTE virtualKey, HKL layout) {
  const UINT scanCode = MapVirtualKeyExA(virtualKey, MAPVK_VK_TO_VSC_EX, layout);
  const bool prefixed = (scanCode & 0xFF00) == kScanCodePrefix;
  return static_cast<std::uint16_t>((prefixed ? kScanCodePrefix : 0) | (scanCode & 0xFF));
}

// The default input-method window of the focused window's thread answers for its input
// method, across processes, by messages. ImmGetDefaultIMEWnd, from imm32.dll, is looked up
// the first time it is wanted, so the imports stay as they are.
using DefaultImeWindowFunction = HWND(WINAPI*)(HWND);
// WM_IME_CONTROL's requests and the conversion mode's bit, as imm.h has them.
constexpr WPARAM kGetConversionMode = 0x0001;  // IMC_GETCONVERSIONMODE
constexpr WPARAM kGetOpenStatus = 0x0005;      // IMC_GETOPENSTATUS
constexpr WPARAM kSetOpenStatus = 0x0006;      // IMC_SETOPENSTATUS
constexpr DWORD_PTR kNativeMode = 0x0001;      // IME_CMODE_NATIVE: composing native text
struct InputMethodWindow {
  bool looked = false;
  DefaultImeWindowFunction find = nullptr;
  HWND window = nullptr;  // the one ReadInputMethod last asked
  HWND focus = nullptr;   // the window whose input method that is
};
constinit InputMethodWindow inputMethod;

// How long a window's answer is waited for when asking whether it is back at its loop.
constexpr UINT kAnswerWaitMs = 30;

// A hung window must not hang the trainer: it is not waited for long.
bool AskInputMethod(HWND window, WPARAM command, LPARAM value, DWORD_PTR& answer) {
  return SendMessageTimeoutW(window, WM_IME_CONTROL, command, value, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             200, &answer) != 0;
}

HWND FocusedWindow() {
  const HWND foreground = GetForegroundWindow();
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  if (foreground && GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &thread) &&
      thread.hwndFocus) {
    return thread.hwndFocus;
  }
  return foreground;
}

}  // namespace

std::optional<Key> KeyFor(char ch) {
  // The program's own thread's layout, not that of the window that will get the keys.
  const HKL layout = GetKeyboardLayout(0);
  const SHORT scanned = VkKeyScanExA(ch, layout);
  // 0xFF in the low byte is the layout saying it has no key: 0xFF names no key either, so
  // nothing is sent for such a character.
  if ((scanned & 0xFF) == 0xFF) return std::nullopt;
  // Only the low byte: a layout that wants Shift for a capital still gets the plain key.
  const auto virtualKey = static_cast<std::uint8_t>(scanned & 0xFF);
  // The scan code the same layout gives the key: games that read scan codes (raw input,
  // DirectInput) ignore a key without one. Still sent as a virtual-key event, so programs
  // that read window messages see exactly the same keys.
  return Key{virtualKey, ScanCodeOf(virtualKey, layout)};
}

namespace {

constexpr Key kLeftShift{VK_LSHIFT, 0x2A};
constexpr Key kLeftCtrl{VK_LCONTROL, 0x1D};
constexpr Key kRightAlt{VK_RMENU, kScanCodePrefix | 0x38};

}  // namespace

// The layout of the thread that owns the window in front: Windows keeps one per thread, and the
// window's thread turns the keys it receives into characters by it.
KeyboardLayout LayoutInUse() {
  const HWND foreground = GetForegroundWindow();
  return reinterpret_cast<KeyboardLayout>(
      GetKeyboardLayout(foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0));
}

std::optional<TypedKey> TypedKeyFor(char ch, KeyboardLayout inUse) {
  const auto layout = reinterpret_cast<HKL>(inUse);
  const SHORT scanned = VkKeyScanExA(ch, layout);
  if ((scanned & 0xFF) == 0xFF) return std::nullopt;
  const auto virtualKey = static_cast<BYTE>(scanned & 0xFF);
  const auto shiftState = static_cast<unsigned>(scanned >> 8) & 0xFF;
  // 1 Shift, 2 Ctrl, 4 Alt; Ctrl and Alt together are AltGr, which the keyboard sends as the
  // left Ctrl with the right Alt. The layout's other states (Kana and the like) cannot be
  // pressed for it: the character counts as missing.
  constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;
  if ((shiftState & ~(kShift | kCtrl | kAlt)) != 0) return std::nullopt;
  const bool altGr = (shiftState & (kCtrl | kAlt)) == (kCtrl | kAlt);
  if (!altGr && (shiftState & (kCtrl | kAlt)) != 0) return std::nullopt;
  TypedKey press{Key{virtualKey, ScanCodeOf(virtualKey, layout)}};
  if (shiftState & kShift) press.modifiers[press.modifierCount++] = kLeftShift;
  if (altGr) {
    press.modifiers[press.modifierCount++] = kLeftCtrl;
    press.modifiers[press.modifierCount++] = kRightAlt;
  }
  return press;
}

std::optional<Key> KeyForName(NamedKey name) {
  constexpr BYTE kVirtualKeys[] = {VK_RETURN, VK_TAB,  VK_SPACE, VK_ESCAPE, VK_BACK,
                                   VK_UP,     VK_DOWN, VK_LEFT,  VK_RIGHT};
  const auto index = static_cast<std::size_t>(name);
  const BYTE virtualKey =
      index < std::size(kVirtualKeys)
          ? kVirtualKeys[index]
          : static_cast<BYTE>(VK_F1 + index - static_cast<std::size_t>(NamedKey::F1));
  return Key{virtualKey, ScanCodeOf(virtualKey, GetKeyboardLayout(0))};
}

std::size_t InjectKeyStrokes(std::span<const KeyStroke> strokes) {
  // Static: a whole block of the longest code is tens of kilobytes of events.
  constinit static std::array<INPUT, kEventsPerCall> events{};
  std::size_t taken = 0;
  while (taken < strokes.size()) {
    const std::span<const KeyStroke> part =
        strokes.subspan(taken, std::min(strokes.size() - taken, kEventsPerCall));
    for (std::size_t i = 0; i < part.size(); ++i) events[i] = KeyEvent(part[i].key, part[i].up);
    const std::size_t sent = Send(events.data(), part.size());
    taken += sent;
    if (sent < part.size()) break;
  }
  return taken;
}

// Left and right apart: what is let go of must be what is down.
std::size_t HeldModifierKeys(std::uint8_t modifiers, std::span<HeldModifier> keys) {
  struct Modifier {
    std::uint8_t bit;
    BYTE virtualKey;
  };
  constexpr Modifier kModifierKeys[] = {
      {kModifierCtrl, VK_LCONTROL}, {kModifierCtrl, VK_RCONTROL}, {kModifierShift, VK_LSHIFT},
      {kModifierShift, VK_RSHIFT},  {kModifierAlt, VK_LMENU},     {kModifierAlt, VK_RMENU},
      {kModifierWin, VK_LWIN},      {kModifierWin, VK_RWIN},
  };
  const HKL layout = GetKeyboardLayout(0);
  std::size_t count = 0;
  for (const Modifier& modifier : kModifierKeys) {
    if ((modifiers & modifier.bit) == 0 || count == keys.size()) continue;
    if (GetAsyncKeyState(modifier.virtualKey) >= 0) continue;
    keys[count++] = {Key{modifier.virtualKey, ScanCodeOf(modifier.virtualKey, layout)},
                     modifier.bit};
  }
  return count;
}

// Without a scan code: a game that reads scan codes sees no key at all.
std::optional<Key> LoneModifierMask() { return Key{kUnassignedVirtualKey, 0}; }

InputMethodState ReadInputMethod() {
  inputMethod.window = nullptr;
  inputMethod.focus = nullptr;
  if (!inputMethod.looked) {
    inputMethod.looked = true;
    inputMethod.find = win32::LibraryFunction<DefaultImeWindowFunction>(LoadLibraryW(L"imm32.dll"),
                                                                        "ImmGetDefaultIMEWnd");
  }
  const HWND focus = inputMethod.find ? FocusedWindow() : nullptr;
  const HWND window = focus ? inputMethod.find(focus) : nullptr;
  DWORD_PTR open = 0, mode = 0;
  if (!window || !AskInputMethod(window, kGetOpenStatus, 0, open) ||
      !AskInputMethod(window, kGetConversionMode, 0, mode)) {
    return {};
  }
  inputMethod.window = window;
  inputMethod.focus = focus;
  return InputMethodState{true, open != 0, (mode & kNativeMode) != 0};
}

void SetInputMethodOpen(bool open) {
  DWORD_PTR answer = 0;
  if (inputMethod.window) AskInputMethod(inputMethod.window, kSetOpenStatus, open, answer);
}

bool FocusedWindowAnswers() {
  if (!inputMethod.focus) return true;
  DWORD_PTR answer = 0;
  // A window that is not back within this is asked again later: the trainer is not held up.
  return SendMessageTimeoutW(inputMethod.focus, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             kAnswerWaitMs, &answer) != 0;
}

// Windows repeats only the keyboard's own keys, never injected ones.
bool KeyDown(Key key) {
  const INPUT event = KeyEvent(key, false);
  return Send(&event, 1) == 1;
}
bool KeyUp(Key key) {
  const INPUT event = KeyEvent(key, true);
  return Send(&event, 1) == 1;
}

}  // namespace platform
