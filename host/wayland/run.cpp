// The Wayland backend's run: the window, its painter and its events on the
// shared session, then the loop.
#include "host/wayland/run.h"

#include <cstdio>
#include <cstdlib>

#include "host/common/session.h"
#include "host/random.h"
#include "host/wayland/events.h"
#include "host/wayland/loop.h"
#include "host/wayland/paint.h"
#include "host/wayland/policy.h"
#include "host/wayland/window.h"
#include "host/x11/signals.h"

namespace host::wayland {
namespace {

constexpr int kFailure = 1;

int RunOn(Display& display, const Project& project, const x11::SignalWatch& signals) {
  const ToplevelPolicy policy = ToplevelPolicyFor(project.window->form);
  Painter painter(display);
  Window window(display, policy);
  // The session starts at the size and scale the first buffer will most likely
  // have, so that the rain is seeded over the whole window.
  Session session(project, painter, {});
  Events events(display, window, session, painter, policy);
  const Size start = events.StartSize();
  session.ScaleChanged(TwipsPerPixelForScale(events.scale()));
  session.Resized(start.width, start.height);
  painter.Attach(window.surface(), session);
  ClockRandom random;
  session.Create(random);
  window.Show();
  return Loop(display, session, signals).Run();
}

}  // namespace

void Start(const Project& project, std::unique_ptr<Display> display) {
  std::string error;
  const std::unique_ptr<x11::SignalWatch> signals = x11::SignalWatch::Open("rosefall", error);
  if (!signals) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(kFailure);
  }
  const int status = RunOn(*display, project, *signals);
  display.reset();
  std::exit(status);
}

}  // namespace host::wayland
