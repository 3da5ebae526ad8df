#include "platform/backend.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// A hotkey the system gave this program, kept so that its key can be handed back and taken
// again under the same identifier.
struct Hotkey {
  std::int32_t id = 0;
  HWND window = nullptr;
  UINT key = 0;
  UINT modifiers = 0;  // MOD_ bits
  bool held = false;
};

struct HotkeyService {
  HWND receiver = nullptr;
  WNDPROC previous = nullptr;
  // Identifiers given out so far, from kFirstHotkeyId on: counted from zero, so the service
  // starts zeroed and costs the executable no bytes.
  std::int32_t issued = 0;
  Hotkey keys[kMaxHotkeys];
  std::size_t keyCount = 0;
};
constinit HotkeyService service;

bool Issued(std::int32_t id) {
  return id >= kFirstHotkeyId && id - kFirstHotkeyId < service.issued;
}

Hotkey* Find(std::int32_t id) {
  for (std::size_t i = 0; i < service.keyCount; ++i) {
    if (service.keys[i].id == id) return &service.keys[i];
  }
  return nullptr;
}

LRESULT CALLBACK HotkeyHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    const auto id = static_cast<std::int32_t>(wParam);
    if (Issued(id)) SendMessageW(service.receiver, win32::kHotkeyFeedbackMessage, wParam, 0);
  }
  return CallWindowProcW(service.previous, hwnd, message, wParam, lParam);
}

UINT SystemModifiers(std::uint8_t modifiers) {
  UINT bits = 0;
  if (modifiers & kModifierCtrl) bits |= MOD_CONTROL;
  if (modifiers & kModifierShift) bits |= MOD_SHIFT;
  if (modifiers & kModifierAlt) bits |= MOD_ALT;
  if (modifiers & kModifierWin) bits |= MOD_WIN;
  return bits;
}

}  // namespace

bool win32::IsHotkeyKey(DWORD virtualKey) {
  for (std::size_t i = 0; i < service.keyCount; ++i) {
    if (service.keys[i].key == virtualKey) return true;
  }
  return false;
}

void RegisterHotkeys(NativeHandle window, NativeHandle receiver,
                     std::span<const HotkeyChord> chords, std::span<std::int32_t> ids) {
  const HWND hwnd = win32::ToHwnd(window);
  service.receiver = win32::ToHwnd(receiver);
  if (!service.previous) {
    service.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HotkeyHook)));
  }
  for (std::size_t i = 0; i < chords.size(); ++i) {
    const std::int32_t id = kFirstHotkeyId + service.issued++;
    ids[i] = 0;
    // The portable names of keys are Windows' virtual keys.
    const UINT systemModifiers = SystemModifiers(chords[i].modifiers);
    if (!RegisterHotKey(hwnd, id, systemModifiers, chords[i].key)) continue;
    if (service.keyCount < sizeof service.keys / sizeof service.keys[0]) {
      service.keys[service.keyCount++] = Hotkey{id, hwnd, chords[i].key, systemModifiers, true};
    }
    ids[i] = id;
  }
}

bool EnableHotkey(std::int32_t id, bool enabled) {
  Hotkey* hotkey = Find(id);
  if (!hotkey || hotkey->held == enabled) return hotkey && hotkey->held;
  if (enabled) {
    hotkey->held = RegisterHotKey(hotkey->window, id, hotkey->modifiers, hotkey->key) != FALSE;
  } else {
    // A window that is gone took its hotkeys with it: nothing is held either way.
    UnregisterHotKey(hotkey->window, id);
    hotkey->held = false;
  }
  return hotkey->held;
}

}  // namespace platform
