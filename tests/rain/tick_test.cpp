/*
 * Checks one step of the rain against a fake window that logs every call. For drops 1 to 50 in
 * turn, RainTick reads the back colour, erases the old circle with it, stores the fallen y, reads
 * the height, and draws the circle at its new place. A drop that has reached the height goes back
 * to y 0 and takes a new x from a draw and the width before it is drawn. That makes four logged
 * calls for a falling drop and six for a wrapping one, and the tests index the log by those
 * numbers. Hooks and forced failures in mid-tick pin down the order of reads and stores.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rain/drops.h"
#include "support/fake_window.h"

namespace {

using testing_support::FakeWindow;
using testing_support::LoggedRandom;
using testing_support::WindowCall;

// Must equal the fake window's own starting height, because the tests that use it leave
// window.height alone.
constexpr float kHeight = 16200;

// Tables as seeding leaves them: drop i at (10 i, 20 i), step 500, radius i % 17.
rain::DropTables Seeded() {
  rain::DropTables tables;
  for (std::size_t i = 1; i <= 500; ++i) {
    tables.DropX[i] = 10.0F * static_cast<float>(i);
    tables.DropY[i] = 20.0F * static_cast<float>(i);
    tables.DropStep[i] = 500;
    // Gives radii from 0 to 16, the same range that seeding can produce.
    tables.DropSize[i] = static_cast<std::int16_t>(i % 17);
  }
  return tables;
}

// One window plays both roles, so all calls land in a single log and their order can be checked.
// The test with two windows calls RainTick directly.
void Tick(rain::DropTables& tables, FakeWindow& window, LoggedRandom& random) {
  rain::RainTick(tables, {.self = window, .form1 = window}, random);
}

TEST(RainTick, ErasesFallsAndDrawsEachOf50DropsInTurn) {
  FakeWindow window;
  // Not 0, so that the erase cannot be mistaken for the drawing call, which is logged with colour
  // 0.
  window.back_color = 0x123456;
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  Tick(tables, window, random);

  ASSERT_EQ(window.calls.size(), 50U * 4U);
  for (std::size_t i = 1; i <= 50; ++i) {
    const auto fi = static_cast<float>(i);
    const auto radius = static_cast<float>(i % 17);
    // Four calls a drop holds because none wraps here: drop 50 goes furthest, to 1000 + 500 =
    // 1500, far below the height. Drop 3, for example, starts at call 8.
    const std::size_t at = (i - 1) * 4;
    EXPECT_EQ(window.calls[at], (WindowCall{"BackColor"}));
    EXPECT_EQ(window.calls[at + 1], (WindowCall{"Circle", 2, 10 * fi, 20 * fi, radius, 0x123456}));
    EXPECT_EQ(window.calls[at + 2], (WindowCall{"Height"}));
    EXPECT_EQ(window.calls[at + 3], (WindowCall{"Circle", 0, 10 * fi, 20 * fi + 500, radius, 0}));
    EXPECT_EQ(tables.DropY[i], 20 * fi + 500);
  }
}

TEST(RainTick, TouchesNoEntryOutsideDrops1To50) {
  FakeWindow window;
  // A drop lands at 20 i + 500, so drops 5 to 50 reach 600 in the first tick, and drops 1 to 4 in
  // the second.
  window.height = 600;  // most drops wrap too
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  // Entry 0 gets values other than 0, so that either moving it or clearing it would show.
  tables.DropX[0] = 7;
  tables.DropY[0] = 9;
  const rain::DropTables before = tables;
  for (int t = 0; t < 20; ++t) Tick(tables, window, random);
  EXPECT_EQ(tables.DropX[0], 7.0F);
  EXPECT_EQ(tables.DropY[0], 9.0F);
  for (std::size_t i = 51; i <= 500; ++i) {
    ASSERT_EQ(tables.DropX[i], before.DropX[i]);
    ASSERT_EQ(tables.DropY[i], before.DropY[i]);
  }
  EXPECT_EQ(tables.DropStep, before.DropStep);
  EXPECT_EQ(tables.DropSize, before.DropSize);
}

struct WrapCase {
  float y_before;
  bool wraps;
};

// With a step of 500, a drop at 15700 lands on 16200 and wraps, while one at 15699 stops at 16199
// and stays. One at 16199 would reach 16699 but restarts at 0, not at the 499 left over.
TEST(RainTick, WrapsWhenTheDropReachesTheHeight) {
  const WrapCase cases[] = {
      {kHeight - 500, true},    // lands exactly on the height
      {kHeight - 501, false},   // one twip short
      {kHeight - 1, true},      // overshoot is dropped
      {kHeight + 10000, true},  // already below, as after the screen shrank
  };
  for (const WrapCase& c : cases) {
    FakeWindow window;
    LoggedRandom random(window, {0.75F});
    // The other 49 drops have y and step 0, so they never wrap and take no draw. The one listed
    // draw is therefore drop 1's.
    rain::DropTables tables;
    tables.DropX[1] = 300;
    tables.DropY[1] = c.y_before;
    tables.DropStep[1] = 500;
    tables.DropSize[1] = 16;
    Tick(tables, window, random);
    // Drop 1 comes first, so its calls open the log: six if it wraps, with a draw and a width read
    // added, else four.
    const std::vector<WindowCall> first(window.calls.begin(), window.calls.begin() + (c.wraps ? 6 : 4));
    if (c.wraps) {
      EXPECT_EQ(tables.DropY[1], 0.0F) << c.y_before;
      EXPECT_EQ(tables.DropX[1], 21600.0F) << c.y_before;  // floor(0.75 * 28800)
      // The erase uses the old place even when the drop wraps; otherwise the old circle would stay
      // on the screen.
      EXPECT_EQ(first[1], (WindowCall{"Circle", 2, 300, c.y_before, 16, 0}));
      EXPECT_EQ(first[3].op, "Draw");
      EXPECT_EQ(first[4].op, "Width");
      EXPECT_EQ(first[5], (WindowCall{"Circle", 0, 21600, 0, 16, 0}));
    } else {
      EXPECT_EQ(tables.DropY[1], c.y_before + 500) << c.y_before;
      EXPECT_EQ(tables.DropX[1], 300.0F);
      EXPECT_EQ(first[3], (WindowCall{"Circle", 0, 300, c.y_before + 500, 16, 0}));
      EXPECT_EQ(window.Count("Draw"), 0U) << "a drop moves sideways only when it wraps";
    }
  }
}

TEST(RainTick, ADropOneTwipShortWrapsOnTheNextTick) {
  FakeWindow window;
  LoggedRandom random(window, {0.0F});
  rain::DropTables tables;
  tables.DropY[1] = kHeight - 501;
  tables.DropStep[1] = 500;
  Tick(tables, window, random);
  // The first tick goes from 15699 to 16199, still inside; the second would reach 16699, so the
  // drop restarts at 0.
  EXPECT_EQ(tables.DropY[1], kHeight - 1);
  Tick(tables, window, random);
  EXPECT_EQ(tables.DropY[1], 0.0F);
}

TEST(RainTick, AWrappedDropLandsOnAWholeColumnInsideTheWindow) {
  FakeWindow window;
  // The odd width makes the draw of 0.5 give 14400.5, so a missing floor would show. The largest
  // draw gives just under 28801, which floors to 28800, the last column.
  window.width = 28801;
  const float largest = 1.0F - 1.0F / 16777216.0F;
  const float draws[] = {0.0F, largest, 0.333333F, 0.5F};
  for (const float r : draws) {
    LoggedRandom random(window, {r});
    rain::DropTables tables;
    // The step is 0, so the drop stays exactly at the height, which is already enough to wrap.
    tables.DropY[1] = kHeight;
    Tick(tables, window, random);
    EXPECT_EQ(tables.DropX[1], std::floor(tables.DropX[1]));
    EXPECT_GE(tables.DropX[1], 0.0F);
    EXPECT_LE(tables.DropX[1], 28800.0F) << r;
  }
}

// Before any seeding each drop has y 0 and step 0, so it stays above the height. Each is still
// erased and drawn, hence 100 circles for 50 drops.
TEST(RainTick, OnEmptyTablesDrawsEveryDropAtTheCornerWithoutWrapping) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables;
  Tick(tables, window, random);
  EXPECT_EQ(window.Count("Circle"), 100U);
  EXPECT_EQ(window.Count("Draw"), 0U);
  for (const WindowCall& call : window.calls) {
    if (call.op == "Circle") {
      EXPECT_TRUE(call.x == 0 && call.y == 0 && call.radius == 0);
    }
  }
  for (std::size_t i = 0; i <= 500; ++i) EXPECT_EQ(tables.DropY[i], 0.0F);
}

TEST(RainTick, ReadsTheHeightAndColourAnewForEveryDrop) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  // Every drop ends at 20 i + 500. Halfway through the tick the window shrinks
  // so that the later drops all wrap.
  int heights = 0;
  // The hook runs before the coming call is logged, so the 25th height read is counted just as
  // drop 25 is about to be drawn. That drop has already been compared with the old height; drop 26
  // is the first to read 100.
  window.before_call = [&](FakeWindow& w) {
    if (!w.calls.empty() && w.calls.back().op == "Height") ++heights;
    if (heights == 25) w.height = 100;
  };
  Tick(tables, window, random);
  for (std::size_t i = 1; i <= 25; ++i) EXPECT_EQ(tables.DropY[i], 20.0F * static_cast<float>(i) + 500) << i;
  for (std::size_t i = 26; i <= 50; ++i) EXPECT_EQ(tables.DropY[i], 0.0F) << i;
  EXPECT_EQ(window.Count("BackColor"), 50U);
  EXPECT_EQ(window.Count("Height"), 50U);
}

// Drop 2 lands on 64799, one short of the height, and drop 3 exactly on 64800. Both would go wrong
// if positions were kept in 16 signed bits.
TEST(RainTick, PositionsBeyondThe16BitRangeAddAndCompareExactly) {
  FakeWindow window;
  window.height = 2160.0F * 30.0F;  // 64800 twips
  LoggedRandom random(window, {});
  rain::DropTables tables;
  tables.DropY[1] = 40000;
  tables.DropY[2] = 64299;
  tables.DropY[3] = 64300;
  for (std::size_t i = 1; i <= 3; ++i) tables.DropStep[i] = 500;
  Tick(tables, window, random);
  EXPECT_EQ(tables.DropY[1], 40500.0F);
  EXPECT_EQ(tables.DropY[2], 64799.0F);
  EXPECT_EQ(tables.DropY[3], 0.0F);
}

TEST(RainTick, ReadsColourAndDrawsOnItsOwnWindowButTheSizeThroughForm1) {
  FakeWindow self;
  FakeWindow form1;
  LoggedRandom random(self, {});
  rain::DropTables tables;
  // Drop 1 sits at the height with step 0, so it is the one drop that wraps, which accounts for
  // the single width read.
  tables.DropY[1] = kHeight;
  rain::RainTick(tables, {.self = self, .form1 = form1}, random);
  EXPECT_EQ(self.Count("BackColor"), 50U);
  EXPECT_EQ(self.Count("Circle"), 100U);
  EXPECT_EQ(self.Count("Height") + self.Count("Width"), 0U);
  EXPECT_EQ(form1.Count("Height"), 50U);
  EXPECT_EQ(form1.Count("Width"), 1U);
  EXPECT_EQ(form1.Count("BackColor") + form1.Count("Circle"), 0U);
}

TEST(RainTick, AFailingCallStopsTheTickThereAndKeepsWhatWasWritten) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  const rain::DropTables before = tables;
  // Calls are counted from 0 and each drop takes four, so drop 3 has calls 8 to 11 and this is its
  // last. The failing call is logged as well, hence 12 entries below.
  window.fail_at = 2 * 4 + 3;  // the draw of drop 3, after its fall was stored
  try {
    Tick(tables, window, random);
    FAIL() << "the failure was not raised";
  } catch (const host::RunTimeError& error) {
    EXPECT_EQ(error.operation(), host::Operation::Circle);
    EXPECT_EQ(error.status(), host::kStatusFailed);
  }
  EXPECT_EQ(window.calls.size(), 12U) << "nothing after the failing call";
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(tables.DropY[i], before.DropY[i] + 500) << i;
  for (std::size_t i = 4; i <= 50; ++i) EXPECT_EQ(tables.DropY[i], before.DropY[i]) << i;
}

// Changes of the window between the calls of one tick: each drop works with the
// values it has just read, and a failing read leaves what was stored before it.
TEST(RainTick, AWidthChangeBetweenTwoWrapsAppliesToTheSecond) {
  FakeWindow window;
  LoggedRandom random(window, {0.5F, 0.5F});
  rain::DropTables tables;
  tables.DropY[1] = kHeight;
  tables.DropY[2] = kHeight;
  int widths = 0;
  window.before_call = [&](FakeWindow& w) {
    // The counter goes up only when the call just logged was a width read, so the change comes
    // right after drop 1 has read 28800 and before drop 2 reads.
    if (!w.calls.empty() && w.calls.back().op == "Width" && ++widths == 1) w.width = 9600;
  };
  Tick(tables, window, random);
  EXPECT_EQ(tables.DropX[1], 14400.0F);  // floor(0.5 * 28800)
  EXPECT_EQ(tables.DropX[2], 4800.0F);   // floor(0.5 * 9600)
  EXPECT_EQ(window.Count("Width"), 2U);
}

TEST(RainTick, EachEraseUsesTheBackColorJustRead) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  int colours = 0;
  window.before_call = [&](FakeWindow& w) {
    // The colour changes between a drop's read and its erase. Drop 1 reads 0 and must erase with
    // 0, although the window holds 1 by then; drop 2 reads that 1.
    if (!w.calls.empty() && w.calls.back().op == "BackColor") w.back_color = static_cast<host::Colour>(++colours);
  };
  Tick(tables, window, random);
  // The first read answers 0; every later one the value set after the read before it.
  host::Colour expected = 0;
  for (std::size_t i = 1; i <= 50; ++i) {
    const WindowCall& erase = window.calls[(i - 1) * 4 + 1];
    ASSERT_EQ(erase.op, "Circle");
    EXPECT_EQ(erase.colour, expected) << "drop " << i;
    expected = static_cast<host::Colour>(i);
  }
}

TEST(RainTick, AFailingHeightReadKeepsTheFallAlreadyStored) {
  FakeWindow window;
  LoggedRandom random(window, {});
  rain::DropTables tables = Seeded();
  const rain::DropTables before = tables;
  // Drop 2 has calls 4 to 7, and its height read is call 6. Seven calls are then in the log, the
  // failing one included.
  window.fail_at = 4 + 2;  // drop 2's Height, after its fall was stored
  EXPECT_THROW(Tick(tables, window, random), host::RunTimeError);
  EXPECT_EQ(window.calls.size(), 7U) << "nothing after the failing read";
  EXPECT_EQ(tables.DropY[1], before.DropY[1] + 500);
  EXPECT_EQ(tables.DropY[2], before.DropY[2] + 500) << "the store before the read stays";
  EXPECT_EQ(tables.DropX[2], before.DropX[2]);
  EXPECT_EQ(tables.DropY[3], before.DropY[3]);
}

}  // namespace
