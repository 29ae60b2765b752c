// The clock and the sleep that pace the timer's ticks. SetTimer cannot keep the
// host's 15.625 ms cadence (it rounds to 10 ms under Wine and to the system tick
// on Windows), so the message loop sleeps on a waitable timer until the next
// deadline of the TickSchedule, waking early for any message.
#pragma once

#include "host/common/timer.h"
#include "host/win32/windows.h"

namespace host::win32 {

class Pacer {
 public:
  Pacer();
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;
  Pacer(Pacer&&) = delete;
  Pacer& operator=(Pacer&&) = delete;
  ~Pacer();

  // The performance counter, in nanoseconds.
  [[nodiscard]] Nanos Now() const;

  // Sleeps until the deadline has passed or a message is waiting.
  void WaitUntil(Nanos deadline);
  // Sleeps until a message is waiting.
  static void WaitForMessage();

 private:
  // One wait of at most remaining; true when a message ended it.
  bool WaitFor(Nanos remaining);

  HANDLE timer_ = nullptr;
  bool system_tick_raised_ = false;  // timeBeginPeriod in force
  LONGLONG frequency_ = 1;
};

}  // namespace host::win32
