// The sleep between ticks: never over before the deadline unless a message is
// waiting, and over at once when one is.
#include "host/win32/pacer.h"

#include <gtest/gtest.h>

namespace {

using host::Nanos;
using host::win32::Pacer;

constexpr Nanos kMilli = 1'000'000;
constexpr Nanos kFarAway = 60'000 * kMilli;   // a deadline the test must not wait for
constexpr Nanos kGenerous = 10'000 * kMilli;  // "at once", for a loaded machine

void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(Win32Pacer, ClockNeverGoesBack) {
  const Pacer pacer;
  Nanos last = pacer.Now();
  for (int i = 0; i < 1000; ++i) {
    const Nanos now = pacer.Now();
    ASSERT_GE(now, last);
    last = now;
  }
}

class Win32PacerWait : public testing::TestWithParam<Nanos> {};

TEST_P(Win32PacerWait, ReturnsOnlyOnceTheDeadlineHasPassed) {
  DrainMessages();
  Pacer pacer;
  const Nanos deadline = pacer.Now() + GetParam();
  pacer.WaitUntil(deadline);
  EXPECT_GE(pacer.Now(), deadline);
}

// Within a millisecond (rounding of the timer's units), a whole period, several.
INSTANTIATE_TEST_SUITE_P(Win32, Win32PacerWait,
                         testing::Values(Nanos{-kMilli}, Nanos{0}, Nanos{250'000}, Nanos{15'625'000},
                                         Nanos{40 * kMilli}));

TEST(Win32Pacer, AWaitingMessageEndsTheWait) {
  DrainMessages();
  Pacer pacer;
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
  const Nanos start = pacer.Now();
  pacer.WaitUntil(start + kFarAway);
  EXPECT_LT(pacer.Now() - start, kGenerous);
  DrainMessages();
}

TEST(Win32Pacer, WaitingForAMessageEndsWhenOneIsPosted) {
  DrainMessages();
  Pacer pacer;
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
  const Nanos start = pacer.Now();
  Pacer::WaitForMessage();
  EXPECT_LT(pacer.Now() - start, kGenerous);
  DrainMessages();
}

}  // namespace
