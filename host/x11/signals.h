// The termination signals as the X11 loops hear them: through a descriptor in
// their poll set rather than a handler; and the loops' one sleep.
#pragma once

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <ctime>
#include <optional>

#include "host/common/timer.h"

namespace host::x11 {

// A termination request ends the program as a close by the system does. The
// signals are blocked and read from a descriptor in the loop's poll set, so no
// work happens in a handler. A write to a server that has gone must end in the
// lost-connection report, not in SIGPIPE.
class SignalWatch {
 public:
  SignalWatch() : set_(Blocked()), fd_(signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK)) {
    std::signal(SIGPIPE, SIG_IGN);
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
  SignalWatch(SignalWatch&&) = delete;
  SignalWatch& operator=(SignalWatch&&) = delete;
  ~SignalWatch() {
    if (fd_ >= 0) close(fd_);
  }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  // Blocks the termination signals, so that they wait for the descriptor to read.
  static sigset_t Blocked() {
    sigset_t set{};
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    return set;
  }

  sigset_t set_;
  int fd_;
};

// What ended a sleep: data from the server, a termination signal, or neither
// (the deadline, or an interruption: look again).
struct Woken {
  bool readable = false;
  bool signalled = false;
};

// Sleeps until the deadline (with none, until something happens), a signal or
// data from the server.
inline Woken WaitForServer(int connection_fd, const SignalWatch& signals, std::optional<Nanos> deadline, Nanos now) {
  constexpr Nanos kNanosPerSecond = 1'000'000'000;
  std::array<pollfd, 2> fds{{{connection_fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}}};
  timespec timeout{};
  const timespec* until = nullptr;
  if (deadline) {
    const Nanos left = std::max<Nanos>(*deadline - now, 0);
    timeout = {static_cast<time_t>(left / kNanosPerSecond), static_cast<long>(left % kNanosPerSecond)};
    until = &timeout;
  }
  const nfds_t count = signals.fd() >= 0 ? 2 : 1;
  if (ppoll(fds.data(), count, until, nullptr) < 0) return {};
  return {.readable = fds[0].revents != 0, .signalled = count == 2 && fds[1].revents != 0};
}

}  // namespace host::x11
