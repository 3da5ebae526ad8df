#include "platform/keyboard.h"
#include "platform/win32/win32.h"

namespace platform {

std::int16_t ScanCharacter(char ch) {
  // The program's own thread's layout, not that of the window that will get the keys.
  return VkKeyScanExA(ch, GetKeyboardLayout(0));
}

void InjectKey(KeyEvent event) {
  keybd_event(event.virtualKey, event.scanCode, event.keyUp ? KEYEVENTF_KEYUP : 0, 0);
}

}  // namespace platform
