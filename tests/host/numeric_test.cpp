/*
 * Checks the two rounding helpers on fixed values: the conversion to a 16-bit integer, and the
 * floor that turns a draw times a width into a whole number.
 */
#include <gtest/gtest.h>

#include <cfenv>

#include "host/numeric.h"

namespace {

struct RoundCase {
  double value;
  std::int16_t expected;
};

TEST(ToInteger16, RoundsToNearestWithTiesToEven) {
  // 15.499999046325684 is the largest float below 15.5: it goes to 15, while 15.5 itself ties to
  // the even 16.
  const RoundCase cases[] = {
      {0.0, 0},         {0.49, 0},        {0.5, 0},           {0.51, 1},
      {1.5, 2},         {2.5, 2},         {3.5, 4},           {15.5, 16},
      {14.5, 14},       {-0.5, 0},        {-1.5, -2},         {-2.5, -2},
      {-2.6, -3},       {32767.0, 32767}, {-32768.0, -32768}, {15.499999046325684, 15},
      {32766.5, 32766},
  };
  for (const RoundCase& c : cases) EXPECT_EQ(host::ToInteger16(c.value), c.expected) << c.value;
}

TEST(ToInteger16, IgnoresTheFloatingPointRoundingMode) {
  const int saved = std::fegetround();
  // A conversion that followed the current mode would give 3 here and 3 again for 3.5 below.
  std::fesetround(FE_UPWARD);
  const std::int16_t up = host::ToInteger16(2.5);
  std::fesetround(FE_DOWNWARD);
  const std::int16_t down = host::ToInteger16(3.5);
  std::fesetround(saved);
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 4);
}

TEST(Floor, IsTheLargestWholeNumberNotAbove) {
  EXPECT_EQ(host::Floor(2.999), 2.0);
  EXPECT_EQ(host::Floor(-0.001), -1.0);
  EXPECT_EQ(host::Floor(7.0), 7.0);
  // The product of the largest draw and a width, formed in double, stays below it.
  const double largest = 1.0 - 1.0 / 16777216.0;
  // 28800 / 2^24 is about 0.0017, so the product is about 28799.9983.
  EXPECT_EQ(host::Floor(largest * 28800.0), 28799.0);
}

}  // namespace
