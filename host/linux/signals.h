// The termination signals as the Linux loops (X11 and Wayland) hear them:
// through a descriptor in their poll set rather than a handler; a loop's one
// sleep; and the end of the process by the signal that asked for it.
#pragma once

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/timer.h"

namespace host {

// A termination request (SIGTERM, SIGINT) is read from a descriptor in the
// loop's poll set, so no work happens in a handler: the signals are blocked once
// the descriptor exists to read them. A write to a server (an X server or a compositor) that has gone must end
// in the lost-connection report, not in SIGPIPE.
class SignalWatch {
 public:
  // The watch, or null with the one line to end with when the descriptor cannot
  // be made; then no signal is left blocked.
  static std::unique_ptr<SignalWatch> Open(std::string_view program, std::string& error);
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  SignalWatch(SignalWatch&&) = delete;
  SignalWatch& operator=(SignalWatch&&) = delete;
  ~SignalWatch();

  [[nodiscard]] int fd() const { return fd_; }
  // The signal waiting on the descriptor, taken off it; 0 for none.
  [[nodiscard]] int Take() const;

 private:
  explicit SignalWatch(int fd) : fd_(fd) {}

  int fd_;
};

// The signals the watch reads.
sigset_t TerminationSignals();

// What ended a sleep: data from the server, a termination signal, or neither
// (the deadline, or an interruption: look again).
struct Woken {
  bool readable = false;
  int signal = 0;
};

// The clock the deadlines below are on: monotonic, so that a change of the
// wall clock neither stalls nor hurries the ticks.
Nanos MonotonicNow();

// Sleeps until the deadline (with none, until something happens), a signal or
// data from the server.
Woken WaitForServer(int connection_fd, const SignalWatch& signals, std::optional<Nanos> deadline, Nanos now);

// Ends the process by the signal, as though it had never been caught: its
// default action restored, unblocked and raised again. Whoever started the
// process sees it ended by that signal.
[[noreturn]] void EndBySignal(int signal);

}  // namespace host
