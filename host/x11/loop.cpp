#include "host/x11/loop.h"

#include <cstdlib>

namespace host::x11 {

Ending Loop::Run() {
  Flush();
  while (session_.running()) {
    const bool readable = Wait();
    Drain(readable);
    Tick();
    Flush();
  }
  return {session_.exit_status(), signal_};
}

// Sleeps until the next deadline, a signal or data from the server; says
// whether the server has something to read. A termination signal is a close by
// the system.
bool Loop::Wait() {
  const Woken woken = WaitForServer(connection_.fd(), signals_, session_.NextDeadline(), session_.sink().Now());
  if (woken.signal != 0) {
    signal_ = woken.signal;
    session_.Closed();
  }
  return woken.readable;
}

// Hands every event the server has sent to the session; reads the socket first
// when poll said it has something. Returns how many there were.
int Loop::Drain(bool read) {
  int handled = 0;
  while (session_.running()) {
    const Event event = connection_.NextEvent(read);
    if (!event) break;
    read = false;
    events_.Handle(*event);
    ++handled;
  }
  return handled;
}

// A tick that falls due first lets the program look at its window (and takes
// in what the server said meanwhile), so that it draws on the window as it is.
void Loop::Tick() {
  if (!session_.running()) return;
  const std::optional<Nanos> deadline = session_.NextDeadline();
  if (!deadline || session_.sink().Now() < *deadline) return;
  if (hook_ != nullptr) {
    hook_->BeforeTick();
    Drain(false);
    if (!session_.running()) return;
  }
  session_.ClockReached(session_.sink().Now());
}

// Everything queued goes out in one write. XCB may read what the server sent
// meanwhile into its queue, where poll would not see it: the loop only sleeps
// once that queue is empty.
void Loop::Flush() {
  do {
    connection_.Flush();
  } while (Drain(false) > 0 && session_.running());
}

void Finish(const Ending& ending, SignalEnd how) {
  if (ending.signal != 0 && how == SignalEnd::BySignal) EndBySignal(ending.signal);
  std::exit(ending.status);
}

}  // namespace host::x11
