#include <algorithm>

#include "platform/keyboard.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// As many keys as one SendInput takes here: more than the longest code has.
constexpr std::size_t kKeysPerCall = 32;
constexpr std::size_t kMaxHeldAround = 8;

// The key's code is its virtual key; the event is what keybd_event(code, scan code, flags, 0)
// would send.
INPUT KeyEvent(Key key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key.code;
  input.ki.wScan = key.scanCode;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void Send(INPUT* events, std::size_t count) {
  SendInput(static_cast<UINT>(count), events, sizeof(INPUT));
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
};
constinit InputMethodWindow inputMethod;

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
  const auto scanCode =
      static_cast<std::uint8_t>(MapVirtualKeyExA(virtualKey, MAPVK_VK_TO_VSC, layout));
  return Key{virtualKey, scanCode};
}

void PressKeys(std::span<const Key> keys, std::span<const Key> heldAround) {
  // Room for the modifiers around the keys too: a player has at most a handful down.
  INPUT events[2 * kKeysPerCall + 2 * kMaxHeldAround];
  std::size_t count = 0;
  const std::span<const Key> around = heldAround.first(std::min(heldAround.size(), kMaxHeldAround));
  for (const Key key : around) events[count++] = KeyEvent(key, true);
  for (const Key key : keys) {
    events[count++] = KeyEvent(key, false);
    events[count++] = KeyEvent(key, true);
    if (count >= 2 * kKeysPerCall) {
      Send(events, count);
      count = 0;
    }
  }
  for (const Key key : around) events[count++] = KeyEvent(key, false);
  if (count > 0) Send(events, count);
}

// Left and right apart: what is let go of must be what is down.
std::size_t HeldModifierKeys(std::uint8_t modifiers, std::span<Key> keys) {
  struct Modifier {
    std::uint8_t bit;
    BYTE virtualKey;
  };
  constexpr Modifier kModifierKeys[] = {
      {kHotkeyCtrl, VK_LCONTROL}, {kHotkeyCtrl, VK_RCONTROL}, {kHotkeyShift, VK_LSHIFT},
      {kHotkeyShift, VK_RSHIFT},  {kHotkeyAlt, VK_LMENU},     {kHotkeyAlt, VK_RMENU},
      {kHotkeyWin, VK_LWIN},      {kHotkeyWin, VK_RWIN},
  };
  std::size_t count = 0;
  for (const Modifier& modifier : kModifierKeys) {
    if ((modifiers & modifier.bit) == 0 || count == keys.size()) continue;
    if (GetAsyncKeyState(modifier.virtualKey) >= 0) continue;
    const auto scanCode = static_cast<std::uint8_t>(
        MapVirtualKeyExA(modifier.virtualKey, MAPVK_VK_TO_VSC, GetKeyboardLayout(0)));
    keys[count++] = Key{modifier.virtualKey, scanCode};
  }
  return count;
}

InputMethodState ReadInputMethod() {
  inputMethod.window = nullptr;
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
  return InputMethodState{true, open != 0, (mode & kNativeMode) != 0};
}

void SetInputMethodOpen(bool open) {
  DWORD_PTR answer = 0;
  if (inputMethod.window) AskInputMethod(inputMethod.window, kSetOpenStatus, open, answer);
}

// Windows repeats only the keyboard's own keys, never injected ones.
void KeyDown(Key key) {
  INPUT event = KeyEvent(key, false);
  Send(&event, 1);
}
void KeyUp(Key key) {
  INPUT event = KeyEvent(key, true);
  Send(&event, 1);
}

}  // namespace platform
