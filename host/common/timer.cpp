#include "host/common/timer.h"

#include <algorithm>

namespace host {
namespace {

// The interval, rounded up to whole timer resolutions, and at least one.
Nanos PeriodFor(std::int32_t interval_ms) {
  const Nanos asked = static_cast<Nanos>(std::max<std::int32_t>(interval_ms, 1)) * 1'000'000;
  const Nanos resolutions = (asked + kTimerResolution - 1) / kTimerResolution;
  return resolutions * kTimerResolution;
}

}  // namespace

TickSchedule::TickSchedule(std::int32_t interval_ms, Nanos start)
    : period_(PeriodFor(interval_ms)), deadline_(start + period_) {}

bool TickSchedule::Take(Nanos now) {
  if (now < deadline_) return false;
  const Nanos missed = (now - deadline_) / period_;
  deadline_ += (missed + 1) * period_;
  coalesced_ += missed;
  return true;
}

}  // namespace host
