#include "platform/gradient.h"

namespace platform {

namespace {

// c0 + trunc(num/den * (c1 - c0)), in integers so no rounding of the fraction can move a row.
std::uint8_t Blend(std::uint8_t c0, std::uint8_t c1, int num, int den) {
  return static_cast<std::uint8_t>(c0 + num * (c1 - c0) / den);
}

}  // namespace

Rgb GradientRow(std::span<const Rgb> stops, int height, int y) {
  const int n = static_cast<int>(stops.size());
  if (n == 0) return Rgb{0, 0, 0};
  if (n == 1) return stops[0];
  const int segment = height / (n - 1);
  // A label too short for one row per segment has nothing to blend: show the top colour.
  if (segment <= 0) return stops[0];
  const int k = y / segment;
  if (k >= n - 1) return stops[n - 1];
  const int into = y % segment;
  const Rgb a = stops[k], b = stops[k + 1];
  return Rgb{Blend(a.r, b.r, into, segment), Blend(a.g, b.g, into, segment),
             Blend(a.b, b.b, into, segment)};
}

}  // namespace platform
