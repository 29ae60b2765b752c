#include "host/wayland/loop.h"

#include <poll.h>

#include <cerrno>

namespace host::wayland {

int Loop::Run() {
  while (session_.running()) {
    Prepare();
    Wait();
    if (wl_display_dispatch_pending(display_.display()) < 0) display_.Lost();
    Tick();
  }
  // What the last routine drew, and the end of the window, reach the compositor.
  static_cast<void>(wl_display_flush(display_.display()));
  return session_.exit_status();
}

// The events already read are handled first, then everything queued goes out,
// so that the sleep starts with nothing left to do. A full socket (the
// compositor slow to read) keeps the rest for the next turn.
void Loop::Prepare() {
  wl_display* display = display_.display();
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) display_.Lost();
  }
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    display_.Lost();
  }
}

// Sleeps until the next deadline, a signal or data from the compositor. A
// termination signal is a close by the system.
//
// While the rain falls there is a deadline every tick, and the compositor
// answers nearly every commit at once (the buffer it replaced, released): the
// loop then sleeps until the deadline alone and reads what came meanwhile on
// waking, so that a tick costs one wakeup, not two. A click or a configure
// waits at most a tick for it. With no deadline the loop sleeps until the
// compositor says something.
void Loop::Wait() {
  wl_display* display = display_.display();
  const std::optional<Nanos> deadline = session_.NextDeadline();
  const x11::Woken woken = x11::WaitForServer(deadline ? -1 : display_.fd(), signals_, deadline, session_.sink().Now());
  if (woken.readable || (deadline && Readable())) {
    if (wl_display_read_events(display) < 0) display_.Lost();
  } else {
    wl_display_cancel_read(display);
  }
  if (woken.signal != 0) session_.Closed();
}

// Whether the compositor has sent something, without waiting.
bool Loop::Readable() const {
  pollfd connection{display_.fd(), POLLIN, 0};
  return poll(&connection, 1, 0) > 0 && connection.revents != 0;
}

void Loop::Tick() {
  if (!session_.running()) return;
  const std::optional<Nanos> deadline = session_.NextDeadline();
  const Nanos now = session_.sink().Now();
  if (deadline && now >= *deadline) session_.ClockReached(now);
}

}  // namespace host::wayland
