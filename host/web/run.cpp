// The browser backend's run: the program's start builds the page and returns
// to the browser, which calls back on the page's events and on the one timer
// set for the next tick. The program lives in an object of its own until it
// ends; then that object takes everything it made off the page and is freed.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

#include "host/web/events.h"
#include "host/web/policy.h"
#include "host/web/web.h"

namespace host::web {
namespace {
constexpr double kNanosPerMilli = 1e6;
}  // namespace

App::App(const Project& project)
    : viewport_(Page::Measure()),
      session_(project, sink_, {viewport_.width, viewport_.height, TwipsPerPixelForRatio(viewport_.ratio)}) {}

App::~App() {
  CancelTimer();
  StopListening();
}

void App::Run() {
  page_.Build(session_, viewport_);
  session_.Create(random_);
  Listen();
  ShowIfVisible(PageVisible());
}

void App::ShowIfVisible(bool visible) {
  if (visible) session_.Shown();
  AfterCall();
}

// After every call into the session: the timer set for the next deadline, or,
// once the program has ended, no timer and no listener left.
void App::AfterCall() {
  if (ended()) {
    CancelTimer();
    StopListening();
    return;
  }
  Schedule();
}

// The browser's timer fires no earlier than asked, at whole milliseconds, so it
// is set for the deadline rounded up: a tick is never missed by waking early,
// and a late wake-up is no later than the next whole millisecond.
void App::Schedule() {
  CancelTimer();
  const std::optional<Nanos> deadline = session_.NextDeadline();
  if (!deadline) return;
  const double wait = std::max(0.0, std::ceil(static_cast<double>(*deadline - sink_.Now()) / kNanosPerMilli));
  timer_ = emscripten_set_timeout(&OnTimer, wait, this);
}

void App::CancelTimer() {
  if (timer_ != 0) emscripten_clear_timeout(timer_);
  timer_ = 0;
}

}  // namespace host::web

namespace host {

void Start(const Project& project) {
  // Owned by the page's callbacks from here on; the last of them frees it.
  auto* app = new web::App(project);
  app->Run();
  if (app->ended()) delete app;
  emscripten_exit_with_live_runtime();
}

}  // namespace host
