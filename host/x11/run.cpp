// The X11 backend's run: start-up, then one loop that sleeps until the session's
// next deadline or the next thing the server or a signal has to say, and hands
// it to the session.
#include <unistd.h>
#include "host/x11/xlib.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/common/session.h"
#include "host/random.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11/paint.h"
#include "host/x11/policy.h"
#include "host/x11/signals.h"
#include "host/x11/window.h"

namespace host::x11 {
namespace {

constexpr int kFailure = 1;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

class Loop {
 public:
  Loop(Connection& connection, Session& session, Events& events, Painter& painter, const SignalWatch& signals)
      : connection_(connection), session_(session), events_(events), painter_(painter), signals_(signals) {}

  // Runs until the session ends; returns its exit status.
  int Run();

 private:
  bool Wait();
  int Drain(bool read);
  void Flush();

  Connection& connection_;
  Session& session_;
  Events& events_;
  Painter& painter_;
  const SignalWatch& signals_;
};

int Loop::Run() {
  Flush();
  while (session_.running()) {
    const bool readable = Wait();
    const bool handled = Drain(readable) > 0;
    if (session_.running()) session_.ClockReached(session_.sink().Now());
    painter_.Flush();
    if (handled) Flush();
  }
  return session_.exit_status();
}

// What Xlib was asked to send while handling events. Its flush goes through
// XCB, which may read what the server sent meanwhile into its queue, where poll
// would not see it: the loop only sleeps once that queue is empty.
void Loop::Flush() {
  do {
    painter_.Flush();
    XFlush(connection_.display());
  } while (Drain(false) > 0 && session_.running());
}

// Sleeps until the next deadline, a signal or data from the server; says
// whether the server has something to read.
bool Loop::Wait() {
  const Woken woken = WaitForServer(connection_.fd(), signals_, session_.NextDeadline(), session_.sink().Now());
  if (woken.signalled) session_.Closed();
  return woken.readable;
}

// Hands every event the server has sent to the session; reads the socket first
// when poll said it has something. Returns how many there were.
int Loop::Drain(bool read) {
  int handled = 0;
  XEvent event;
  while (session_.running() && connection_.NextEvent(read, event)) {
    read = false;
    events_.Handle(event);
    ++handled;
  }
  return handled;
}

int RunOn(Connection& connection, const Project& project, const SignalWatch& signals) {
  std::string error;
  const std::optional<VisualFormat> format = DefaultTrueColour(connection.display(), error);
  if (!format) {
    Report(error);
    return kFailure;
  }
  const double twips_per_pixel = TwipsPerPixelFromResources(XResourceManagerString(connection.display()));
  const WindowPolicy policy = WindowPolicyFor(project.window->form, connection.PrimaryMonitor(), twips_per_pixel);
  Painter painter(connection, format->pixels);
  Session session(project, painter, {policy.geometry.width, policy.geometry.height, twips_per_pixel});
  const ::Window window = CreateWindow(connection, session, policy, *format);
  painter.Attach(window);
  if (connection.randr_event_base() >= 0)
    XRRSelectInput(connection.display(), connection.root(), RRScreenChangeNotifyMask);
  Events events(connection, session, painter, window);
  ClockRandom random;
  session.Create(random);
  Show(connection, window);
  return Loop(connection, session, events, painter, signals).Run();
}

int Run(const Project& project) {
  const SignalWatch signals;
  std::string error;
  const std::unique_ptr<Connection> connection = Connection::Open(error);
  if (!connection) {
    Report(error);
    return kFailure;
  }
  return RunOn(*connection, project, signals);
}

}  // namespace

}  // namespace host::x11

namespace host {

// This backend is the platform's: the program's start runs here.
void Start(const Project& project) { std::exit(x11::Run(project)); }

}  // namespace host
