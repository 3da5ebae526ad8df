#include "platform/geometry.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int screen, size, origin;
};

constexpr Case kCases[] = {
    {1024, 380, 322},  // the usual screen: the window starts at 322, 292
    {768, 184, 292},   //
    {1023, 380, 321},  // odd remainders are dropped
    {1920, 380, 770},  //
    {380, 380, 0},     // exactly as wide as the window
    {300, 380, -40},   // a screen smaller than the window
    {301, 380, -39},   // negative halves round towards zero, not down
};

TEST(CentredOrigin, DividesTheSpareRoomByTwoTowardsZero) {
  for (const Case& c : kCases) {
    EXPECT_EQ(platform::CentredOrigin(c.screen, c.size), c.origin)
        << "screen " << c.screen << " size " << c.size;
  }
}

}  // namespace
