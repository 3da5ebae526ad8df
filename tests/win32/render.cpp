/*
 * Has a label draw itself into an off-screen bitmap and copies out the pixels, which a second
 * function scans for dark rows.
 */
#include "tests/win32/render.h"

namespace testrender {

Rendered Render(HWND label) {
  Rendered out;
  RECT client;
  GetClientRect(label, &client);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = client.right;
  // A negative height makes the bitmap top-down, so row 0 in memory is the top one.
  bi.bmiHeader.biHeight = -client.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI batches drawing, so flush before reading the bits directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    out.width = client.right;
    out.height = client.bottom;
    out.pixels.assign(p, p + out.width * out.height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  if (dc) DeleteDC(dc);
  return out;
}

std::pair<int, int> InkRows(const Rendered& r) {
  int first = -1, last = -1;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (IsDark(r.At(x, y))) {
        // Set once, while last keeps moving: dark rows 3, 4 and 7 give {3, 7}.
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

}  // namespace testrender
