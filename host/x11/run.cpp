// The X11 backend's run: start-up, then one loop that sleeps until the next tick
// or the next thing the server or a signal has to say, and delivers it.
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include "host/x11/xlib.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "host/common/dispatch.h"
#include "host/common/timer.h"
#include "host/random.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11/surface.h"
#include "host/x11/window.h"

namespace host::x11 {
namespace {

constexpr Nanos kNanosPerSecond = 1'000'000'000;
constexpr int kSuccess = 0;
constexpr int kFailure = 1;

Nanos Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanos>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

Size SizeOf(PixelRect rect) { return {rect.width, rect.height}; }

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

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

class Session {
 public:
  Session(Connection& connection, const Project& project, const BuiltWindow& built, PixelRect bounds, Surface& surface)
      : connection_(connection),
        project_(project),
        window_(built.window),
        surface_(surface),
        latch_(SizeOf(bounds), SizeOf(bounds)) {}

  void CreateForm(Random& random) {
    Services services{surface_, random};
    form_ = project_.create_form(services);
  }

  int Loop(const SignalWatch& signals);

 private:
  using Outcome = std::optional<int>;  // an exit status once the program has ended

  Outcome Wait(const SignalWatch& signals);
  Outcome Drain();
  Outcome Handle(const XEvent& event);
  Outcome OnShowing(const PlatformEvent& event);
  Outcome OnButton(const XButtonEvent& event, bool press);
  Outcome OnMessage(const XClientMessageEvent& event) const;
  void OnScreenChange(XEvent event);
  void OnExpose(const XExposeEvent& event);
  Outcome Tick();
  Outcome Deliver(Event event);

  Connection& connection_;
  const Project& project_;
  ::Window window_;
  Surface& surface_;
  std::unique_ptr<Form> form_;
  ActivationLatch latch_;
  ClickTracker clicks_;
  std::optional<TickSchedule> schedule_;  // runs from the activation on
};

// Everything is flushed through Xlib, after each routine and after handling
// events, so the loop only ever sleeps with nothing left to send. Xlib's flush
// also takes in whatever the server sent meanwhile, into the queue the loop
// looks at before it sleeps; flushing beneath Xlib, through XCB, could leave
// events read from the socket where neither poll nor Xlib would see them.
int Session::Loop(const SignalWatch& signals) {
  XFlush(connection_.display());
  for (;;) {
    // Events Xlib has already read wait in its queue; poll would not see them.
    if (XQLength(connection_.display()) == 0) {
      if (const Outcome end = Wait(signals)) return *end;
    }
    if (XQLength(connection_.display()) > 0) {
      if (const Outcome end = Drain()) return *end;
      XFlush(connection_.display());
    }
    if (const Outcome end = Tick()) return *end;
  }
}

// Sleeps until the next deadline, a signal or data from the server; reads the
// connection only when poll says it has something.
Session::Outcome Session::Wait(const SignalWatch& signals) {
  std::array<pollfd, 2> fds{{{connection_.fd(), POLLIN, 0}, {signals.fd(), POLLIN, 0}}};
  timespec timeout{};
  const timespec* until = nullptr;
  if (schedule_) {
    const Nanos left = std::max<Nanos>(schedule_->deadline() - Now(), 0);
    timeout = {static_cast<time_t>(left / kNanosPerSecond), static_cast<long>(left % kNanosPerSecond)};
    until = &timeout;
  }
  const nfds_t count = signals.fd() >= 0 ? 2 : 1;
  if (ppoll(fds.data(), count, until, nullptr) < 0) return std::nullopt;  // EINTR: look again
  if (count == 2 && fds[1].revents != 0) return kSuccess;
  if (fds[0].revents != 0) XEventsQueued(connection_.display(), QueuedAfterReading);
  return std::nullopt;
}

Session::Outcome Session::Drain() {
  while (XQLength(connection_.display()) > 0) {
    XEvent event;
    XNextEvent(connection_.display(), &event);
    if (const Outcome end = Handle(event)) return end;
  }
  return std::nullopt;
}

Session::Outcome Session::Handle(const XEvent& event) {
  using Kind = PlatformEvent::Kind;
  if (event.type == connection_.randr_event_base() + RRScreenChangeNotify) {
    OnScreenChange(event);
    return std::nullopt;
  }
  if (event.xany.window != window_) return std::nullopt;
  switch (event.type) {
    case ConfigureNotify: {
      const Size size{event.xconfigure.width, event.xconfigure.height};
      surface_.Resized(size);
      return OnShowing({Kind::Configure, size});
    }
    case MapNotify:
      return OnShowing({Kind::Map, {}});
    case UnmapNotify:
      return OnShowing({Kind::Unmap, {}});
    case kExposeEvent:
      OnExpose(event.xexpose);
      return OnShowing({Kind::Exposed, {}});
    case ButtonPress:
      return OnButton(event.xbutton, true);
    case ButtonRelease:
      return OnButton(event.xbutton, false);
    case ClientMessage:
      return OnMessage(event.xclient);
    case DestroyNotify:
      connection_.errors().MarkFailed();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

Session::Outcome Session::OnShowing(const PlatformEvent& event) {
  if (!latch_.On(event)) return std::nullopt;
  if (project_.window->timer.enabled) schedule_.emplace(project_.window->timer.interval_ms, Now());
  return Deliver(Event::Activate);
}

Session::Outcome Session::OnButton(const XButtonEvent& event, bool press) {
  const ButtonEvent button{press, event.button, event.x, event.y};
  if (!clicks_.On(button, surface_.size(), surface_.cutouts())) return std::nullopt;
  return Deliver(Event::Click);
}

Session::Outcome Session::OnMessage(const XClientMessageEvent& event) const {
  const Atoms& atoms = connection_.atoms();
  const bool close = event.message_type == atoms.wm_protocols && event.format == 32 &&
                     static_cast<Atom>(event.data.l[0]) == atoms.wm_delete_window;
  return close ? Outcome{kSuccess} : std::nullopt;
}

// The screen changed size: the window follows its monitor. A window manager
// would do so for a full-screen window anyway; without one, nobody else does.
void Session::OnScreenChange(XEvent event) {
  XRRUpdateConfiguration(&event);
  const PixelRect bounds = connection_.PrimaryMonitor();
  XMoveResizeWindow(connection_.display(), window_, bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                    static_cast<unsigned>(bounds.height));
  // The latch only fires once; the monitor's size matters only until it has.
  static_cast<void>(latch_.On({PlatformEvent::Kind::Bounds, SizeOf(bounds)}));
}

// The server has filled the area with the background. Clearing it once more
// orders that fill after every drawing already sent, so the model's view, which
// forgets the drops there, is the server's too, whichever came first.
void Session::OnExpose(const XExposeEvent& event) {
  surface_.Repainted({event.x, event.y, event.width, event.height});
  XClearArea(connection_.display(), window_, event.x, event.y, static_cast<unsigned>(event.width),
             static_cast<unsigned>(event.height), False);
}

Session::Outcome Session::Tick() {
  if (!schedule_ || !schedule_->Take(Now())) return std::nullopt;
  return Deliver(Event::Timer);
}

// One routine, then its net change to the server: what it wrote stays written
// even when it stopped at a run-time error.
Session::Outcome Session::Deliver(Event event) {
  const Delivery delivery = host::Deliver(*form_, event);
  surface_.Send();
  XFlush(connection_.display());
  if (delivery.running()) return std::nullopt;
  if (!delivery.message.empty()) Report(delivery.message);
  return delivery.exit_status();
}

int RunOn(Connection& connection, const Project& project, const SignalWatch& signals) {
  std::string error;
  const std::optional<VisualFormat> format = DefaultTrueColour(connection.display(), error);
  if (!format) {
    Report(error);
    return kFailure;
  }
  const double twips_per_pixel = TwipsPerPixelFromResources(XResourceManagerString(connection.display()));
  const PixelRect bounds = connection.PrimaryMonitor();
  const WindowDescription& description = *project.window;
  const BuiltWindow built = BuildWindow(connection, description, bounds, twips_per_pixel, *format);
  Surface surface(
      connection, built.window, format->pixels,
      {SizeOf(bounds), twips_per_pixel, description.form.back_color, description.form.fore_color, built.panels});
  if (connection.randr_event_base() >= 0)
    XRRSelectInput(connection.display(), connection.root(), RRScreenChangeNotifyMask);
  ClockRandom random;
  Session session(connection, project, built, bounds, surface);
  session.CreateForm(random);
  Show(connection, built.window);
  return session.Loop(signals);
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
