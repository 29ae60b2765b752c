// The page's events, translated into what the session hears from a window
// system: the buttons over the surface, the viewport's size and scale (its
// exact size in device pixels where the browser reports it), the page
// becoming visible, the timer. Keys are not listened to, so that the
// browser's own keys (full screen among them) work as ever.
#include "host/web/events.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "host/web/policy.h"
#include "host/web/web.h"

#ifdef ROSEFALL_WEB_PROBE
// The test build counts the ticks where the test harness can read them, and
// the deadlines a stall folded into a later tick.
EM_JS(void, page_probe_ticks, (double ticks, double coalesced), {
  self['rosefallTicks'] = ticks;
  self['rosefallCoalesced'] = coalesced;
});
#endif

extern "C" EMSCRIPTEN_KEEPALIVE void page_viewport_observed(void* user);

// The device pixels the surface covers as the browser lays it out (a
// ResizeObserver's device-pixel content box), kept on the page for Measure and
// reported to the App whenever they change. Where the browser has no such
// observer, the resize event and the CSS size serve.
EM_JS(void, page_observe_viewport, (void* app), {
  const page = Module['page'];
  if (typeof ResizeObserver != 'function') return;
  page.observer = new ResizeObserver(function(entries) {
    const device = entries[entries.length - 1].devicePixelContentBoxSize;
    page.seen = device && device.length ? {width : device[0].inlineSize, height : device[0].blockSize} : null;
    _page_viewport_observed(app);
  });
  try {
    page.observer.observe(page.surface, {box : 'device-pixel-content-box'});
  } catch (unknown_box) {
    page.observer.observe(page.surface);
  }
});

EM_JS(void, page_stop_observing_viewport, (), {
  const page = Module['page'];
  if (page && page.observer) page.observer.disconnect();
});

namespace host::web {
namespace {

// Each callback ends with this: the program that ended frees itself.
void Done(App* app) {
  if (app->ended()) delete app;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* user) {
  auto* app = static_cast<App*>(user);
  app->Button(type == EMSCRIPTEN_EVENT_MOUSEDOWN, event->button, event->clientX, event->clientY);
  Done(app);
  return EM_FALSE;
}

EM_BOOL OnResize(int /*type*/, const EmscriptenUiEvent* /*event*/, void* user) {
  auto* app = static_cast<App*>(user);
  app->ViewportChanged();
  Done(app);
  return EM_FALSE;
}

EM_BOOL OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* event, void* user) {
  auto* app = static_cast<App*>(user);
  app->VisibilityChanged(event->hidden == EM_FALSE);
  Done(app);
  return EM_FALSE;
}

}  // namespace

bool PageVisible() {
  EmscriptenVisibilityChangeEvent status{};
  return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden == EM_FALSE;
}

void OnViewportObserved(void* user) {
  auto* app = static_cast<App*>(user);
  app->ViewportChanged();
  Done(app);
}

void OnTimer(void* user) {
  auto* app = static_cast<App*>(user);
  app->TimerFired();
  Done(app);
}

void App::Listen() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_mousedown_callback(window, this, EM_FALSE, &OnMouse);
  emscripten_set_mouseup_callback(window, this, EM_FALSE, &OnMouse);
  emscripten_set_resize_callback(window, this, EM_FALSE, &OnResize);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &OnVisibility);
  page_observe_viewport(this);
  listening_ = true;
}

void App::StopListening() {
  if (listening_) {
    emscripten_html5_remove_all_event_listeners();
    page_stop_observing_viewport();
  }
  listening_ = false;
}

// The page reports CSS pixels; the session counts device pixels, and a CSS
// pixel covers those from its left edge on.
void App::Button(bool press, int dom_button, long client_x, long client_y) {
  const auto device = [&](long css) {
    return static_cast<int>(std::floor(static_cast<double>(css) * viewport_.ratio));
  };
  const host::Button button = ButtonOf(dom_button);
  if (press) {
    session_.ButtonPressed(button, device(client_x), device(client_y));
  } else {
    session_.ButtonReleased(button, device(client_x), device(client_y));
  }
  AfterCall();
}

// The surface follows the viewport: new tiles, all BackColor, which the model
// is told of; the panels move when the scale changed.
void App::ViewportChanged() {
  const Viewport now = Page::Measure();
  if (now == viewport_) return;
  if (now.ratio != viewport_.ratio) session_.ScaleChanged(TwipsPerPixelForRatio(now.ratio));
  session_.Resized(now.width, now.height);
  viewport_ = now;
  page_.Follow(session_, now);
  session_.Exposed({0, 0, now.width, now.height});
  AfterCall();
}

void App::VisibilityChanged(bool visible) { ShowIfVisible(visible); }

void App::TimerFired() {
  timer_ = 0;
  session_.ClockReached(sink_.Now());
#ifdef ROSEFALL_WEB_PROBE
  page_probe_ticks(static_cast<double>(session_.ticks()), static_cast<double>(session_.coalesced_ticks()));
#endif
  AfterCall();
}

}  // namespace host::web

// The browser calls it from the page's ResizeObserver; user is the App.
extern "C" void page_viewport_observed(void* user) { host::web::OnViewportObserved(user); }
