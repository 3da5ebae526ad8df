#include "platform/hotkeys.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// The portable modifiers are Windows' own.
static_assert(kHotkeyAlt == MOD_ALT && kHotkeyControl == MOD_CONTROL && kHotkeyShift == MOD_SHIFT &&
              kHotkeyLogo == MOD_WIN);

struct HotkeyService {
  HWND receiver = nullptr;
  WNDPROC previous = nullptr;
  std::int32_t nextId = kFirstHotkeyId;
};
constinit HotkeyService service;

bool Issued(std::int32_t id) { return id >= kFirstHotkeyId && id < service.nextId; }

LRESULT CALLBACK HotkeyHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    const auto id = static_cast<std::int32_t>(wParam);
    if (Issued(id)) SendMessageW(service.receiver, win32::kHotkeyFeedbackMessage, wParam, 0);
  }
  return CallWindowProcW(service.previous, hwnd, message, wParam, lParam);
}

}  // namespace

std::int32_t RegisterHotkey(NativeHandle window, NativeHandle receiver, std::uint32_t modifiers,
                            HotkeyKey key) {
  const HWND hwnd = win32::ToHwnd(window);
  service.receiver = win32::ToHwnd(receiver);
  if (!service.previous) {
    service.previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HotkeyHook)));
  }
  const std::int32_t id = service.nextId++;
  // The portable names of keys are Windows' virtual keys.
  return RegisterHotKey(hwnd, id, modifiers, key) ? id : 0;
}

}  // namespace platform
