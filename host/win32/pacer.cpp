#include "host/win32/pacer.h"

#include <timeapi.h>

namespace host::win32 {
namespace {

// Older headers lack the flag; systems before Windows 10 1803 reject it.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr Nanos kNanosPerSecond = 1'000'000'000;
constexpr Nanos kNanosPerTimerUnit = 100;  // waitable timers count in 100 ns units
constexpr Nanos kNanosPerMilli = 1'000'000;
constexpr UINT kFinestSystemTickMs = 1;

}  // namespace

Pacer::Pacer() : timer_(CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS)) {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  if (timer_ != nullptr) return;
  // A normal waitable timer wakes on the system tick, by default as coarse as
  // the period itself; ask for the finest tick while the program runs.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  system_tick_raised_ = timeBeginPeriod(kFinestSystemTickMs) == TIMERR_NOERROR;
}

Pacer::~Pacer() {
  if (system_tick_raised_) timeEndPeriod(kFinestSystemTickMs);
  if (timer_ != nullptr) CloseHandle(timer_);
}

Nanos Pacer::Now() const {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Split so that the product cannot overflow however long the machine has run.
  const LONGLONG whole = counter.QuadPart / frequency_;
  const LONGLONG part = counter.QuadPart % frequency_;
  return whole * kNanosPerSecond + part * kNanosPerSecond / frequency_;
}

// A timer may fire a little before its due time; then the wait goes on, so the
// loop never takes a tick early nor spins on one that is nearly due.
void Pacer::WaitUntil(Nanos deadline) {
  for (;;) {
    const Nanos remaining = deadline - Now();
    if (remaining <= 0 || WaitFor(remaining)) return;
  }
}

bool Pacer::WaitFor(Nanos remaining) {
  if (timer_ != nullptr) {
    LARGE_INTEGER due{};
    due.QuadPart = -((remaining + kNanosPerTimerUnit - 1) / kNanosPerTimerUnit);  // negative: relative
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      return MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1;
    }
  }
  // Without a waitable timer, the wait's own millisecond timeout, rounded up.
  const auto millis = static_cast<DWORD>((remaining + kNanosPerMilli - 1) / kNanosPerMilli);
  return MsgWaitForMultipleObjectsEx(0, nullptr, millis, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

void Pacer::WaitForMessage() { MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE); }

}  // namespace host::win32
