#include "platform/gradient.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::GradientRow;
using platform::Rgb;

constexpr std::array kStops{Rgb{255, 80, 128}, Rgb{88, 48, 224}, Rgb{0, 255, 0}};

struct Row {
  int height, y;
  Rgb expected;
};

// 152 rows: segments of 76. 151 rows: segments of 75, so the last row is already the last stop.
constexpr Row kRows[] = {
    {152, 0, {255, 80, 128}},
    {152, 1, {253, 80, 129}},
    {152, 38, {172, 64, 176}},
    {152, 75, {91, 49, 222}},
    {152, 76, {88, 48, 224}},
    {152, 151, {2, 252, 3}},
    {152, 152, {0, 255, 0}},
    {151, 0, {255, 80, 128}},
    {151, 1, {253, 80, 129}},
    {151, 75, {88, 48, 224}},
    {151, 149, {2, 252, 3}},
    {151, 150, {0, 255, 0}},
    // Fewer rows than segments: nothing to blend.
    {1, 0, {255, 80, 128}},
};

TEST(GradientRow, FollowsTheRuleRowByRow) {
  for (const Row& row : kRows) {
    const Rgb got = GradientRow(kStops, row.height, row.y);
    EXPECT_EQ(got, row.expected) << "height " << row.height << " row " << row.y << ": got "
                                 << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
}

TEST(GradientRow, TruncatesTowardsZeroOnFallingChannels) {
  // 75/76 of the way from 255 to 88 is 164.8 below 255: truncation leaves 91, rounding gives 90.
  EXPECT_EQ(GradientRow(kStops, 152, 75).r, 91);
  // The rising blue channel truncates down: 128 + 94.7 -> 222.
  EXPECT_EQ(GradientRow(kStops, 152, 75).b, 222);
}

TEST(GradientRow, EveryRowOfATallLabelStaysBetweenItsStops) {
  for (int y = 0; y < 152; ++y) {
    const Rgb c = GradientRow(kStops, 152, y);
    const Rgb lo = kStops[y / 76], hi = kStops[y / 76 + 1];
    EXPECT_TRUE(std::min(lo.g, hi.g) <= c.g && c.g <= std::max(lo.g, hi.g)) << y;
  }
}

}  // namespace
