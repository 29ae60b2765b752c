/*
 * Checks how SeedDrops fills the drop tables, using a fake window that logs its calls and a random
 * source that hands out listed draws and logs into the same window. Seeding reseeds once, then
 * takes three draws for each of drops 1 to 500: x scaled by the width, y by the height, and a
 * radius scaled by 16. Positions are floored, radii are rounded with ties going to the even
 * number, and the step is 500. The first three listed draws decide drop 1, so several tests look
 * at that drop alone; once the list runs out, draws are 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rain/drops.h"
#include "support/fake_window.h"

namespace {

using testing_support::FakeWindow;
using testing_support::LoggedRandom;

// The largest float below 1, that is 1 minus 2 to the power of -24. Times 28800 it gives a little
// under 28800, which floors to 28799, the last position inside the window.
constexpr float kLargestDraw = 1.0F - 1.0F / 16777216.0F;

TEST(DropTables, StartWithEveryEntryZero) {
  const rain::DropTables tables;
  // Entry 0 exists but is not a drop, so 500 drops need 501 entries.
  ASSERT_EQ(tables.DropX.size(), 501U);
  for (std::size_t i = 0; i < rain::kTableSize; ++i) {
    EXPECT_EQ(tables.DropX[i], 0.0F);
    EXPECT_EQ(tables.DropY[i], 0.0F);
    EXPECT_EQ(tables.DropStep[i], 0);
    EXPECT_EQ(tables.DropSize[i], 0);
  }
}

TEST(SeedDrops, ReseedsOnceThenDrawsAndReadsInOrderForEachOf500Drops) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables;
  rain::SeedDrops(tables, window, random);

  ASSERT_EQ(window.calls.size(), 1U + 500U * 5U);
  EXPECT_EQ(window.calls[0].op, "Reseed");
  const char* per_drop[] = {"Draw", "Width", "Draw", "Height", "Draw"};
  // Call 0 is the reseed, so call i belongs to step (i - 1) % 5 of its drop: call 1 is the draw
  // for x, call 2 the width, and call 6 starts drop 2.
  for (std::size_t i = 1; i < window.calls.size(); ++i) {
    ASSERT_EQ(window.calls[i].op, per_drop[(i - 1) % 5]) << "call " << i;
  }
  EXPECT_EQ(window.Count("Circle"), 0U) << "seeding draws nothing";
}

// The draws r1, r2 and r3 are listed in the order SeedDrops asks for them: x, y, radius.
struct DropCase {
  float r1, r2, r3;
  float x, y;
  std::int16_t radius;
};

TEST(SeedDrops, ScalesEachDrawAsTheRulesSay) {
  // Multiplying by 16 is exact in binary, so this draw lands just under 15.5 and rounds to 15,
  // while 15.5 itself is a tie and goes to the even 16.
  const float just_below_15_5 = std::nextafter(15.5F / 16.0F, 0.0F);
  const DropCase cases[] = {
      {0.0F, 0.0F, 0.0F, 0, 0, 0},
      {kLargestDraw, kLargestDraw, kLargestDraw, 28799, 16199, 16},
      {0.5F, 0.25F, 0.5F / 16.0F, 14400, 4050, 0},  // 0.5 goes to the even 0
      {0.125F, 0.875F, 1.5F / 16.0F, 3600, 14175, 2},
      {0.625F, 0.375F, 2.5F / 16.0F, 18000, 6075, 2},  // 2.5 goes to the even 2
      {0.625F, 0.375F, 15.5F / 16.0F, 18000, 6075, 16},
      {0.625F, 0.375F, just_below_15_5, 18000, 6075, 15},
      {0.625F, 0.375F, 3.5F / 16.0F, 18000, 6075, 4},
  };
  for (const DropCase& c : cases) {
    FakeWindow window;
    LoggedRandom random(window, {c.r1, c.r2, c.r3});
    rain::DropTables tables;
    rain::SeedDrops(tables, window, random);
    EXPECT_EQ(tables.DropX[1], c.x) << c.r1;
    EXPECT_EQ(tables.DropY[1], c.y) << c.r2;
    EXPECT_EQ(tables.DropSize[1], c.radius) << c.r3;
    EXPECT_EQ(tables.DropStep[1], 500);
  }
}

TEST(SeedDrops, ProductsAreFormedExactlyBeforeTheFloor) {
  // 0.7 as a float times 16200 is 11339.9996...; rounded to single precision
  // first it would be 11340.
  FakeWindow window;
  window.height = 16200;
  const float r = 0.7F;
  // These two lines confirm the premise: for this draw the exact product and the single-precision
  // one floor to different numbers, so the result tells them apart.
  ASSERT_EQ(std::floor(static_cast<double>(r) * 16200.0), 11339.0);
  ASSERT_EQ(std::floor(r * 16200.0F), 11340.0F);
  LoggedRandom random(window, {0.0F, r, 0.0F});
  rain::DropTables tables;
  rain::SeedDrops(tables, window, random);
  EXPECT_EQ(tables.DropY[1], 11339.0F);
}

TEST(SeedDrops, ReadsTheSizeAnewForEveryDrop) {
  FakeWindow window;
  int reads = 0;
  // The hook runs for the window's size reads but not for draws, so the counter goes up twice for
  // each drop. Each read sees a size 1500 larger than the last, and a size read once and reused
  // would give wrong positions.
  window.before_call = [&](FakeWindow& w) {
    ++reads;
    w.width = 1500.0F * static_cast<float>(reads);
    w.height = w.width;
  };
  // Three draws for each of 500 drops. With the largest draw, each position is the size just read
  // minus 1.
  LoggedRandom random(window, std::vector<float>(1500, kLargestDraw));
  rain::DropTables tables;
  rain::SeedDrops(tables, window, random);
  // Drop i reads the width as the (2i-1)th call and the height as the (2i)th.
  for (int i = 1; i <= 500; ++i) {
    EXPECT_EQ(tables.DropX[static_cast<std::size_t>(i)], 1500.0F * static_cast<float>(2 * i - 1) - 1) << i;
    EXPECT_EQ(tables.DropY[static_cast<std::size_t>(i)], 1500.0F * static_cast<float>(2 * i) - 1) << i;
  }
}

TEST(SeedDrops, EveryActivationRefillsDrops1To500AndLeavesEntry0) {
  FakeWindow window;
  rain::DropTables tables;
  for (int activation = 0; activation < 3; ++activation) {
    // Mark the entries, as earlier ticks would have moved them.
    tables.DropY.fill(-1.0F);
    // Set back to 0 after the fill, so that the checks below show whether seeding wrote to entry
    // 0.
    tables.DropY[0] = 0.0F;
    LoggedRandom random(window, {});  // every draw 0.5
    rain::SeedDrops(tables, window, random);
    EXPECT_EQ(tables.DropX[0], 0.0F);
    EXPECT_EQ(tables.DropY[0], 0.0F);
    EXPECT_EQ(tables.DropStep[0], 0);
    EXPECT_EQ(tables.DropSize[0], 0);
    for (std::size_t i = 1; i <= 500; ++i) {
      ASSERT_EQ(tables.DropY[i], 8100.0F) << i;
      ASSERT_EQ(tables.DropX[i], 14400.0F) << i;
      ASSERT_EQ(tables.DropSize[i], 8) << i;
      ASSERT_EQ(tables.DropStep[i], 500) << i;
    }
  }
}

TEST(SeedDrops, PositionsStayInsideAWindowBeyondThe16BitRange) {
  FakeWindow window;
  window.width = 3840 * 30;   // 115200 twips
  window.height = 2160 * 30;  // 64800 twips
  LoggedRandom random(window, {0.999F, 0.999F, 0.5F, kLargestDraw, kLargestDraw, 0.5F});
  rain::DropTables tables;
  rain::SeedDrops(tables, window, random);
  // The expected value is worked out in double, as the product has to be exact before the floor.
  // For drop 2 the largest draw gives 115199.99, so 115199.
  EXPECT_EQ(tables.DropX[1], static_cast<float>(std::floor(static_cast<double>(0.999F) * 115200.0)));
  EXPECT_EQ(tables.DropX[2], 115199.0F);
  EXPECT_EQ(tables.DropY[2], 64799.0F);
}

}  // namespace
