#include <gtest/gtest.h>

#include "host/common/timer.h"

namespace {

constexpr host::Nanos kPeriod = host::kTimerResolution;

TEST(TickSchedule, NoFasterThanTheHostResolution) {
  EXPECT_EQ(host::TickSchedule(1, 0).period(), kPeriod);
  EXPECT_EQ(host::TickSchedule(0, 0).period(), kPeriod);
  EXPECT_EQ(host::TickSchedule(15, 0).period(), kPeriod);
  EXPECT_EQ(host::TickSchedule(16, 0).period(), 2 * kPeriod);  // rounded up to whole resolutions
  EXPECT_EQ(host::TickSchedule(1000, 0).period(), 1'000'000'000);
}

TEST(TickSchedule, SixtyFourTicksASecondWithoutDrift) {
  host::TickSchedule schedule(1, 0);
  int ticks = 0;
  // Each tick handled 3 ms late: the deadlines stay on the grid.
  host::Nanos now = 0;
  while (now < 10'000'000'000) {
    now = schedule.deadline() + 3'000'000;
    if (schedule.Take(now)) ++ticks;
  }
  EXPECT_EQ(ticks, 640);
  EXPECT_EQ(schedule.deadline() % kPeriod, 0);
}

TEST(TickSchedule, NothingIsDueBeforeTheDeadline) {
  host::TickSchedule schedule(1, 1000);
  EXPECT_EQ(schedule.deadline(), 1000 + kPeriod);
  EXPECT_FALSE(schedule.Take(1000 + kPeriod - 1));
  EXPECT_TRUE(schedule.Take(1000 + kPeriod));
  EXPECT_FALSE(schedule.Take(1000 + kPeriod));
}

TEST(TickSchedule, TicksMissedInAStallCoalesceIntoOne) {
  host::TickSchedule schedule(1, 0);
  // A stall of a second and a bit: one tick, then the cadence resumes on the grid.
  EXPECT_TRUE(schedule.Take(1'010'000'000));
  EXPECT_FALSE(schedule.Take(1'010'000'001));
  EXPECT_EQ(schedule.deadline(), 65 * kPeriod);
  EXPECT_EQ(schedule.coalesced(), 63) << "the 64 deadlines passed gave one tick";
  EXPECT_TRUE(schedule.Take(65 * kPeriod));
  EXPECT_EQ(schedule.coalesced(), 63);
}

}  // namespace
