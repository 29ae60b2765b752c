// The X11 backend's run: start-up of the program's window, then the loop it
// shares with the screen-saver hack (loop.cpp).
#include <xcb/randr.h>

#include <cstdio>
#include <optional>

#include "host/common/session.h"
#include "host/random.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11/loop.h"
#include "host/x11/paint.h"
#include "host/x11/policy.h"
#include "host/x11/run.h"
#include "host/x11/signals.h"
#include "host/x11/window.h"

namespace host::x11 {
namespace {

constexpr std::string_view kProgram = "rosefall";
constexpr int kFailure = 1;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

Ending RunOn(Connection& connection, const Project& project, const SignalWatch& signals) {
  std::string error;
  // The visual is settled before anything is created, because the painter and the window both turn
  // colours into pixels through its masks. Without true colour the run ends here with status 1.
  const std::optional<VisualFormat> format = DefaultTrueColour(connection, error);
  if (!format) {
    Report(error);
    return {kFailure};
  }
  const double twips_per_pixel = TwipsPerPixelFromResources(connection.Resources().c_str());
  const WindowPolicy policy = WindowPolicyFor(project.window->form, connection.PrimaryMonitor(), twips_per_pixel);
  Painter painter(connection, format->pixels);
  // The session comes before the window, since CreateWindow takes its panels and resolved colours
  // from it. The painter is therefore made without a window and attached once there is one.
  Session session(project, painter, {policy.geometry.width, policy.geometry.height, twips_per_pixel});
  const xcb_window_t window = CreateWindow(connection, session, policy, *format);
  painter.Attach(window);
  // Xcb shuts the connection down on a request for an extension the server lacks, so this one is
  // sent only when the event base is zero or more.
  if (connection.randr_event_base() >= 0)
    xcb_randr_select_input(connection.xcb(), connection.root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
  Events events(connection, session, painter, {.surface = window, .closable = window});
  ClockRandom random;
  session.Create(random);
  Show(connection, window);
  return Loop(connection, session, events, signals).Run();
}

Ending Run(const Project& project) {
  std::string error;
  // The signals are set up before the display is opened, and the connection is declared after
  // them, so it is also closed before them. Everything RunOn builds on the connection is gone by
  // then.
  const std::unique_ptr<SignalWatch> signals = SignalWatch::Open(kProgram, error);
  if (!signals) {
    Report(error);
    return {kFailure};
  }
  const std::unique_ptr<Connection> connection = Connection::Open(kProgram, error);
  if (!connection) {
    Report(error);
    return {kFailure};
  }
  return RunOn(*connection, project, *signals);
}

}  // namespace

// A termination signal is a close by the system, which ends the program with
// its status.
void Start(const Project& project) { Finish(Run(project), SignalEnd::AsClose); }

}  // namespace host::x11
