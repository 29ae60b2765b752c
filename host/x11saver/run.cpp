// The screen-saver hack's run: its arguments, the window they name, then one
// loop that sleeps until the session's next deadline, a signal or the server,
// and asks for the host's size before each tick.
#include <unistd.h>
#include "host/x11/xlib.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/common/session.h"
#include "host/random.h"
#include "host/x11/connection.h"
#include "host/x11/paint.h"
#include "host/x11/resources.h"
#include "host/x11/signals.h"
#include "host/x11saver/arguments.h"
#include "host/x11saver/events.h"
#include "host/x11saver/saver.h"
#include "host/x11saver/window.h"

namespace host::saver {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

class Loop {
 public:
  Loop(x11::Connection& connection, Session& session, Events& events, x11::Painter& painter,
       const x11::SignalWatch& signals)
      : connection_(connection), session_(session), events_(events), painter_(painter), signals_(signals) {}

  // Runs until the session ends, a signal comes or the window goes; returns the
  // exit status.
  int Run();

 private:
  bool Wait();
  int Drain(bool read);
  void Flush();
  void Tick();
  [[nodiscard]] bool over() const { return !session_.running() || signalled_ || events_.window_gone(); }

  x11::Connection& connection_;
  Session& session_;
  Events& events_;
  x11::Painter& painter_;
  const x11::SignalWatch& signals_;
  bool signalled_ = false;
};

int Loop::Run() {
  Flush();
  while (!over()) {
    const bool readable = Wait();
    Drain(readable);
    Tick();
    Flush();
  }
  // The daemon stops its hacks with a signal, or by destroying their window,
  // when the screen unblanks: both are the normal end.
  return signalled_ || events_.window_gone() ? kSuccess : session_.exit_status();
}

// The drawing goes out through the painter's own stream, everything else
// through Xlib. Xlib's flush goes through XCB, which may read what the server
// sent meanwhile into its queue, where poll would not see it: the loop only
// sleeps once that queue is empty.
void Loop::Flush() {
  do {
    painter_.Flush();
    XFlush(connection_.display());
  } while (Drain(false) > 0 && !over());
}

// Sleeps until the next deadline, a signal or data from the server; says
// whether the server has something to read.
bool Loop::Wait() {
  const x11::Woken woken =
      x11::WaitForServer(connection_.fd(), signals_, session_.NextDeadline(), session_.sink().Now());
  if (woken.signalled) signalled_ = true;
  return woken.readable;
}

// Hands every event the server has sent to the hack; reads the socket first
// when poll said it has something. Returns how many there were.
int Loop::Drain(bool read) {
  int handled = 0;
  XEvent event;
  while (!over() && connection_.NextEvent(read, event)) {
    read = false;
    events_.Handle(event);
    ++handled;
  }
  return handled;
}

// A tick that falls due first follows the host's size, and takes in what the
// server said meanwhile, so that it draws on the window as it is now.
void Loop::Tick() {
  if (over()) return;
  const std::optional<Nanos> deadline = session_.NextDeadline();
  if (!deadline || session_.sink().Now() < *deadline) return;
  events_.FollowHost();
  Drain(false);
  if (!over()) session_.ClockReached(session_.sink().Now());
}

Arguments ReadArguments(std::span<char* const> args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  const char* variable = std::getenv("XSCREENSAVER_WINDOW");
  return ParseArguments(views, variable != nullptr ? std::optional<std::string_view>(variable) : std::nullopt);
}

int RunOn(x11::Connection& connection, const Project& project, const Target& target, const x11::SignalWatch& signals) {
  std::string error;
  const std::optional<HostWindow> host = OpenHost(connection, target, *project.window, error);
  if (!host) {
    Report(error);
    return kFailure;
  }
  const double twips_per_pixel = x11::TwipsPerPixelFromResources(XResourceManagerString(connection.display()));
  x11::Painter painter(connection, host->format.pixels);
  Session session(project, painter, {host->size.width, host->size.height, twips_per_pixel});
  ClockRandom random;
  session.Create(random);
  const ::Window scene = CreateScene(connection, session, *host);
  painter.Attach(scene);
  Events events(connection, session, *host, scene);
  return Loop(connection, session, events, painter, signals).Run();
}

int Run(const Project& project, std::span<char* const> args) {
  const x11::SignalWatch signals;
  const Arguments arguments = ReadArguments(args);
  if (arguments.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return kSuccess;
  }
  if (!arguments.error.empty()) {
    Report(arguments.error);
    return kFailure;
  }
  std::string error;
  const std::unique_ptr<x11::Connection> connection = x11::Connection::Open(error);
  if (!connection) {
    Report(error);
    return kFailure;
  }
  return RunOn(*connection, project, arguments.target, signals);
}

}  // namespace

void Start(const Project& project, std::span<char* const> args) { std::exit(Run(project, args)); }

}  // namespace host::saver
