#pragma once
// What the Win32 backend's files share. Only files under platform/win32/ include this.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/form.h"

namespace platform::win32 {

// The form's texts are code page 936 bytes; shown through the wide functions they read right
// on any system code page.
std::wstring DecodeFormText(std::string_view bytes);

inline HWND ToHwnd(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }
inline COLORREF ToColorref(Rgb c) { return RGB(c.r, c.g, c.b); }

// Fills rows [top, bottom) of a label of `height` rows, `width` wide, with the form's gradient.
bool PaintGradient(HDC dc, int width, int height, int top, int bottom, std::span<const Rgb> stops);

}  // namespace platform::win32
