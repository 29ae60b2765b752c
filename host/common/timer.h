// The host's timer cadence. A timer asks for an interval in milliseconds, but the
// host ticks no faster than its timer resolution of 15.625 ms (64 ticks a second,
// the classic desktop system timer), so the rain falls at the same speed wherever
// it runs. Ticks are scheduled against fixed deadlines, so the rate does not drift
// with the time each tick takes, and ticks missed during a stall are coalesced into
// one rather than delivered as a burst.
#pragma once

#include <cstdint>

namespace host {

using Nanos = std::int64_t;

constexpr Nanos kTimerResolution = 15'625'000;  // 1/64 s

class TickSchedule {
 public:
  // The first tick falls one period after start.
  TickSchedule(std::int32_t interval_ms, Nanos start);

  [[nodiscard]] Nanos period() const { return period_; }
  [[nodiscard]] Nanos deadline() const { return deadline_; }
  // The deadlines that passed without a tick of their own, folded into the next.
  [[nodiscard]] std::int64_t coalesced() const { return coalesced_; }

  // True when a tick is due at now. The deadline then moves to the first one
  // after now, so however many were missed, one tick is delivered.
  bool Take(Nanos now);

 private:
  Nanos period_;
  Nanos deadline_;
  std::int64_t coalesced_ = 0;
};

}  // namespace host
