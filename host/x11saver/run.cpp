// The screen-saver hack's run: its arguments and the window they name, then the
// X11 backend's loop, with the host window's size followed before each tick.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/common/session.h"
#include "host/linux/signals.h"
#include "host/random.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11/loop.h"
#include "host/x11/paint.h"
#include "host/x11/resources.h"
#include "host/x11saver/arguments.h"
#include "host/x11saver/events.h"
#include "host/x11saver/saver.h"
#include "host/x11saver/window.h"

namespace host::saver {
namespace {

constexpr std::string_view kProgram = "rosefall-saver";
constexpr int kSuccess = 0;
constexpr int kFailure = 1;

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

Arguments ReadArguments(std::span<char* const> args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  const char* variable = std::getenv("XSCREENSAVER_WINDOW");
  return ParseArguments(views, variable != nullptr ? std::optional<std::string_view>(variable) : std::nullopt);
}

// The daemon ends its hacks by a signal, or by destroying their window, when
// the screen unblanks: both are a close of the session, the normal end. Only the
// hack's own window takes the window manager's close, and no window takes input.
x11::Ending RunOn(x11::Connection& connection, const Project& project, const Target& target,
                  const SignalWatch& signals) {
  std::string error;
  const std::optional<HostWindow> host = OpenHost(connection, target, *project.window, error);
  if (!host) {
    Report(error);
    return {kFailure};
  }
  const double twips_per_pixel = x11::TwipsPerPixelFromResources(connection.Resources().c_str());
  x11::Painter painter(connection, host->format.pixels);
  Session session(project, painter, {host->size.width, host->size.height, twips_per_pixel});
  ClockRandom random;
  session.Create(random);
  const xcb_window_t scene = CreateScene(connection, session, *host);
  painter.Attach(scene);
  x11::Events events(connection, session, painter,
                     {.surface = scene,
                      .closable = host->own ? host->window : xcb_window_t{XCB_NONE},
                      .input = false,
                      .sized_by_events = false,
                      .follows_monitor = false,
                      .loss = x11::WindowLoss::Ends});
  HostFollower follower(connection, session, *host, scene);
  return x11::Loop(connection, session, events, signals, &follower).Run();
}

x11::Ending Run(const Project& project, std::span<char* const> args) {
  const Arguments arguments = ReadArguments(args);
  if (arguments.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return {kSuccess};
  }
  if (!arguments.error.empty()) {
    Report(arguments.error);
    return {kFailure};
  }
  std::string error;
  const std::unique_ptr<SignalWatch> signals = SignalWatch::Open(kProgram, error);
  if (!signals) {
    Report(error);
    return {kFailure};
  }
  const std::unique_ptr<x11::Connection> connection = x11::Connection::Open(kProgram, error);
  if (!connection) {
    Report(error);
    return {kFailure};
  }
  return RunOn(*connection, project, arguments.target, *signals);
}

}  // namespace

// Cleaned up first (the connection closed, its windows gone with it), then
// ended by the daemon's signal, as the daemon expects of its hacks.
void Start(const Project& project, std::span<char* const> args) {
  x11::Finish(Run(project, args), x11::SignalEnd::BySignal);
}

}  // namespace host::saver
