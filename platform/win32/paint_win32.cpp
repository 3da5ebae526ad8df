#include "platform/gradient.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

bool PaintGradient(HDC dc, int width, int height, int top, int bottom, std::span<const Rgb> stops) {
  if (top < 0) top = 0;
  if (bottom > height) bottom = height;
  const COLORREF oldBk = GetBkColor(dc);
  bool ok = true;
  // An opaque empty ExtTextOut fills a rectangle with the background colour without making a
  // brush per row.
  for (int y = top; y < bottom && ok; ++y) {
    SetBkColor(dc, ToColorref(GradientRow(stops, height, y)));
    const RECT row{0, y, width, y + 1};
    ok = ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row, nullptr, 0, nullptr) != FALSE;
  }
  SetBkColor(dc, oldBk);
  return ok;
}

}  // namespace platform::win32
