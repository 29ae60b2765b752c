// The termination signals as the X11 loops hear them: through a descriptor in
// their poll set rather than a handler.
#pragma once

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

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

}  // namespace host::x11
