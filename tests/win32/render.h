#pragma once
// Renders a label into a 32-bit bitmap, as it paints itself, for pixel checks.

#include <cstdint>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/form.h"

namespace testrender {

struct Rendered {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first; empty if rendering failed
  platform::Rgb At(int x, int y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
  }
};

Rendered Render(HWND label);

inline bool IsDark(platform::Rgb c) { return c.r < 64 && c.g < 64 && c.b < 64; }

// First and last rows holding any dark (text) pixel; -1, -1 when there is none.
std::pair<int, int> InkRows(const Rendered& r);

}  // namespace testrender
