#include "platform/gradient.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

namespace {

// Rows handed to the system in one call; taller labels take several.
constexpr int kBatchRows = 256;

}  // namespace

bool PaintGradient(HDC dc, int width, int height, int top, int bottom, std::span<const Rgb> stops) {
  if (top < 0) top = 0;
  if (bottom > height) bottom = height;
  // Each row is one colour, so a one-pixel-wide column of the rows stretched across the label
  // paints them all in one call instead of one fill per row.
  DWORD column[kBatchRows];
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  for (int first = top; first < bottom; first += kBatchRows) {
    const int rows = bottom - first < kBatchRows ? bottom - first : kBatchRows;
    for (int i = 0; i < rows; ++i) {
      const Rgb c = GradientRow(stops, height, first + i);
      column[i] = (DWORD{c.r} << 16) | (DWORD{c.g} << 8) | c.b;
    }
    bi.bmiHeader.biHeight = -rows;  // top-down: the first row is the top one
    if (StretchDIBits(dc, 0, first, width, rows, 0, 0, 1, rows, column, &bi, DIB_RGB_COLORS,
                      SRCCOPY) != rows) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::win32
