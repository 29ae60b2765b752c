// Fault injection for the lost-event test: a preloaded poll() that waits 10 ms
// before it looks, as on a loaded machine. libxcb polls the connection this way
// whenever it writes, reading whatever the server has sent by then; the
// program's own wait (ppoll) is left alone.
#include <dlfcn.h>
#include <poll.h>

#include <ctime>

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  using Poll = int (*)(pollfd*, nfds_t, int);
  static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
  timespec delay{0, 10'000'000};
  nanosleep(&delay, nullptr);
  return real(fds, count, timeout);
}
