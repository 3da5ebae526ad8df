// The notification area: X11 desktops have their own trays, and the trainer puts no icon in any
// of them; its window and hotkeys do everything the icon would.

#include "platform/backend.h"
#include "platform/x11/x11.h"

namespace platform {

bool ShowNotificationIcon(const Form&, UnitId, const IconMenuTexts&) { return false; }

void CloseWindow(const Form& form, UnitId window) {
  if (window == 0 && UnitHandle(form, window) != 0) x11::CloseMainWindow();
}

// Nothing asks: with no icon there is no menu to open the settings file from.
bool OpenInEditor(std::string_view) { return false; }

}  // namespace platform
