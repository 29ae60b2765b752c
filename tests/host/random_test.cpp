/*
 * Exercises two sources of random numbers: a generator whose draws follow from a seed, and a
 * scripted one that replays a given list. Handing ClockRandom a callable in place of the clock
 * makes its sequence repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "host/random.h"
#include "support/scripted_random.h"

namespace {

TEST(ClockRandom, DrawsLieInTheHalfOpenUnitIntervalOnA24BitGrid) {
  host::ClockRandom random;
  float lowest = 1.0F;
  float highest = 0.0F;
  for (int i = 0; i < 1'000'000; ++i) {
    const float r = random.Draw();
    ASSERT_GE(r, 0.0F);
    ASSERT_LT(r, 1.0F);
    // Whole multiples of 2^-24, so products with a width floor exactly.
    const float scaled = r * 16777216.0F;
    ASSERT_EQ(scaled, std::floor(scaled));
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  // If draws are uniform, the chance that a million of them all miss the lowest thousandth is
  // 0.999^1000000, which is practically zero; the same holds at the top.
  EXPECT_LT(lowest, 0.001F);
  EXPECT_GT(highest, 0.999F);
}

TEST(ClockRandom, IsRoughlyUniform) {
  host::ClockRandom random([] { return std::uint64_t{42}; });
  int buckets[16] = {};
  constexpr int kDraws = 160'000;
  for (int i = 0; i < kDraws; ++i) ++buckets[static_cast<int>(random.Draw() * 16.0F)];
  // Each bucket should get 160000 / 16 = 10000 draws and may be off by 1000. The fixed seed keeps
  // the counts the same on every run.
  for (const int count : buckets) EXPECT_NEAR(count, kDraws / 16, kDraws / 16 / 10);
}

TEST(ClockRandom, ReseedRestartsFromTheSeedSource) {
  std::uint64_t seed = 7;
  // Captured by reference, so the later change to 8 is what the second Reseed picks up.
  host::ClockRandom random([&] { return seed; });
  const float first = random.Draw();
  const float second = random.Draw();
  random.Reseed();
  EXPECT_EQ(random.Draw(), first);
  EXPECT_EQ(random.Draw(), second);
  seed = 8;
  random.Reseed();
  EXPECT_NE(random.Draw(), first);
}

TEST(ClockRandom, ClockSeedsDiffer) {
  std::set<std::uint64_t> seeds;
  for (int i = 0; i < 50; ++i) seeds.insert(host::ClockRandom::ClockSeed());
  // Neighbouring clock readings may coincide, so 50 distinct seeds would be too much to ask.
  EXPECT_GT(seeds.size(), 1U);
}

TEST(ScriptedRandom, PlaysBackItsDrawsInOrderAndCountsReseeds) {
  testing_support::ScriptedRandom random({0.25F, 0.5F});
  random.Reseed();
  EXPECT_EQ(random.Draw(), 0.25F);
  EXPECT_EQ(random.Draw(), 0.5F);
  // The two-entry list starts over once it is used up, yet draws_taken goes on counting to 3.
  EXPECT_EQ(random.Draw(), 0.25F);
  EXPECT_EQ(random.reseeds(), 1);
  EXPECT_EQ(random.draws_taken(), 3U);
}

}  // namespace
