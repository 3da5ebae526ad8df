#pragma once
// The GUI runtime: builds a form's window, raises its events and runs the one message loop.

#include <cstdint>
#include <string_view>

#include "platform/form.h"

namespace platform {

using NativeHandle = std::uintptr_t;

void InitRuntime();
void SetExitRoutine(void (*routine)());

// Builds the window hidden, raises its created event, then shows it. Events raised while the
// window is being built are dropped. If any unit cannot be created this reports the failure
// and ends the process with exit code -1; it never returns without a window.
void LoadStartupWindow(const Form& form);

// Takes and dispatches messages until the last window is gone; returns at once if none is alive.
void RunMessageLoop();

// The orderly end after the loop: no further events, the exit routine once, resources
// released. Returns the process's exit code.
int FinishRuntime();

enum class Notice : std::uint8_t { Information, Error };

// Tells the user something before, or instead of, showing the window: a message box on
// Windows (titled `title`, code page 936 bytes, with an information or error icon); a line on
// standard output (information) or standard error (error) on X11, which has no use for a title.
void ShowNotice(Notice kind, std::string_view title, std::string_view text);

NativeHandle UnitHandle(const Form& form, UnitId unit);
void SetVisible(const Form& form, UnitId unit, bool visible);

}  // namespace platform
