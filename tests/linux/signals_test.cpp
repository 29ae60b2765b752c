#include <gtest/gtest.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "host/linux/signals.h"

namespace {

using host::SignalWatch;

bool Blocked(int signal) {
  sigset_t now{};
  sigprocmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

void Unblock() {
  const sigset_t set = host::TerminationSignals();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// With no descriptor left to make, the watch fails in one line, and neither
// signal is blocked: each would still end the process by its default action.
TEST(SignalWatch, NoDescriptorIsOneLineAndNothingBlocked) {
  Unblock();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The lowest free descriptor is the next one made: below the limit, none is free.
  const int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string error;
  const std::unique_ptr<SignalWatch> watch = SignalWatch::Open("rosefall", error);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(watch, nullptr);
  EXPECT_TRUE(error.starts_with("rosefall: ")) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_FALSE(Blocked(SIGTERM));
  EXPECT_FALSE(Blocked(SIGINT));
}

// Made, the watch blocks both signals and hands each one over by its number.
TEST(SignalWatch, ReadsEachTerminationSignalFromItsDescriptor) {
  std::string error;
  const std::unique_ptr<SignalWatch> watch = SignalWatch::Open("rosefall", error);
  ASSERT_NE(watch, nullptr) << error;
  EXPECT_TRUE(Blocked(SIGTERM));
  EXPECT_TRUE(Blocked(SIGINT));
  EXPECT_EQ(watch->Take(), 0);
  for (const int signal : {SIGTERM, SIGINT}) {
    std::raise(signal);
    EXPECT_EQ(watch->Take(), signal);
  }
  Unblock();
}

}  // namespace
