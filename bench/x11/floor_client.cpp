// The least any client on a 64 Hz timer can cost an X server and itself: it
// wakes at the same deadlines as the program, sends one request that does
// nothing, and sleeps again. What it measures on a machine is the floor under
// the program's own figure there: the price of the wakeups alone.
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kTickNanos = 15'625'000;  // 64 a second

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void SleepUntil(std::int64_t deadline, int fd) {
  const std::int64_t left = deadline > Now() ? deadline - Now() : 0;
  const timespec timeout{static_cast<time_t>(left / kNanosPerSecond), static_cast<long>(left % kNanosPerSecond)};
  pollfd watch{fd, POLLIN, 0};
  ppoll(&watch, 1, &timeout, nullptr);
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "rosefall-floor: cannot open the display\n");
    return 1;
  }
  for (std::int64_t deadline = Now() + kTickNanos;; deadline += kTickNanos) {
    SleepUntil(deadline, ConnectionNumber(display));
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    XNoOp(display);
    XFlush(display);
  }
}
