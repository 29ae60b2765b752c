#include "host/linux/signals.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace host {
namespace {

constexpr Nanos kNanosPerSecond = 1'000'000'000;

}  // namespace

sigset_t TerminationSignals() {
  sigset_t set{};
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// The descriptor comes first: a signal that arrives before the block takes its
// default action, which ends the program as the request meant. Blocking first
// would leave the signals blocked with nothing to read them if signalfd failed.
std::unique_ptr<SignalWatch> SignalWatch::Open(std::string_view program, std::string& error) {
  const sigset_t set = TerminationSignals();
  const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) {
    error = std::string(program) + ": cannot watch for termination signals: " + std::strerror(errno);
    return nullptr;
  }
  sigprocmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  return std::unique_ptr<SignalWatch>(new SignalWatch(fd));
}

SignalWatch::~SignalWatch() { close(fd_); }

int SignalWatch::Take() const {
  signalfd_siginfo info{};
  if (read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

Nanos MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanos>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

Woken WaitForServer(int connection_fd, const SignalWatch& signals, std::optional<Nanos> deadline, Nanos now) {
  std::array<pollfd, 2> fds{{{connection_fd, POLLIN, 0}, {signals.fd(), POLLIN, 0}}};
  timespec timeout{};
  const timespec* until = nullptr;
  if (deadline) {
    const Nanos left = std::max<Nanos>(*deadline - now, 0);
    timeout = {static_cast<time_t>(left / kNanosPerSecond), static_cast<long>(left % kNanosPerSecond)};
    until = &timeout;
  }
  if (ppoll(fds.data(), fds.size(), until, nullptr) < 0) return {};
  return {.readable = fds[0].revents != 0, .signal = fds[1].revents != 0 ? signals.Take() : 0};
}

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set{};
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  std::_Exit(EXIT_FAILURE);  // only if the default action did not end the process
}

}  // namespace host
