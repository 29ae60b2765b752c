// The offscreen host's start-up, fake clock and scripted events.
#include <algorithm>

#include "host/common/panels.h"
#include "host/offscreen/state.h"
#include "host/random.h"

namespace host::offscreen {

void State::PaintPanel(const Panel& panel, PixelRect area) {
  const Colour back = Resolve(panel.settings->back_color);
  const int x0 = std::max({area.x, panel.place.x, 0});
  const int y0 = std::max({area.y, panel.place.y, 0});
  const int x1 = std::min({area.x + area.width, panel.place.x + panel.place.width, config.width});
  const int y1 = std::min({area.y + area.height, panel.place.y + panel.place.height, config.height});
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      pixels[PixelIndex(x, y, config.width)] = PanelPixel(panel.picture, back, x - panel.place.x, y - panel.place.y);
    }
  }
}

void State::Stop(const Delivery& delivery) {
  running = false;
  exit_status = delivery.exit_status();
  error_line = delivery.message;
}

void State::Deliver(Event event) {
  if (!running) return;
  const Delivery delivery = host::Deliver(*form, event);
  if (!delivery.running()) Stop(delivery);
}

OffscreenHost::OffscreenHost(const Project& project, Config config, std::unique_ptr<Random> random)
    : state_(std::make_unique<State>(project, config, random ? std::move(random) : std::make_unique<ClockRandom>())) {}

OffscreenHost::~OffscreenHost() = default;

void OffscreenHost::Start() {
  State& s = *state_;
  const WindowDescription& description = *s.project.window;
  Services services{s.window, s.random};
  s.form = s.project.create_form(services);
  // Children in the order the description lists them; the timer runs from creation.
  for (const PanelSettings& settings : description.panels) {
    Panel panel{&settings, {}, ToPixels(settings.place, s.config.twips_per_pixel)};
    std::string error;
    if (!DecodeGif(settings.picture, panel.picture, error)) panel.picture = {};
    s.panels.push_back(std::move(panel));
    s.cutouts.push_back(s.panels.back().place);
  }
  if (description.timer.enabled) s.schedule.emplace(description.timer.interval_ms, s.now);
  s.running = true;
  Resize(s.config.width, s.config.height);
  s.Deliver(Event::Activate);
}

void OffscreenHost::Advance(Nanos duration) {
  State& s = *state_;
  s.now += duration;
  if (s.running && s.schedule && s.schedule->Take(s.now)) {
    ++s.ticks;
    s.Deliver(Event::Timer);
  }
}

void OffscreenHost::RunTicks(int n) {
  State& s = *state_;
  for (int i = 0; i < n && s.running && s.schedule; ++i) Advance(s.schedule->deadline() - s.now);
}

void OffscreenHost::Click(int px, int py) {
  State& s = *state_;
  for (const PixelRect& cut : s.cutouts) {
    if (cut.Contains(px, py)) return;  // the panels handle no event
  }
  if (px < 0 || py < 0 || px >= s.config.width || py >= s.config.height) return;
  s.Deliver(Event::Click);
}

void OffscreenHost::Activate() { state_->Deliver(Event::Activate); }

void OffscreenHost::Close() {
  if (state_->running) state_->Stop({Delivery::Result::Ended, {}});
}

void OffscreenHost::Repaint(PixelRect area) {
  State& s = *state_;
  const Colour back = s.Resolve(s.project.window->form.back_color);
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, s.config.width);
  const int y1 = std::min(area.y + area.height, s.config.height);
  for (int y = y0; y < y1; ++y) {
    std::fill_n(s.pixels.begin() + static_cast<std::ptrdiff_t>(PixelIndex(x0, y, s.config.width)), std::max(x1 - x0, 0),
                back);
  }
  for (const Panel& panel : s.panels) s.PaintPanel(panel, area);
}

void OffscreenHost::Resize(int width, int height) {
  State& s = *state_;
  s.config.width = width;
  s.config.height = height;
  s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  Repaint({0, 0, width, height});
}

void OffscreenHost::FailAfter(Call call, int successes, Status status) {
  state_->failures[static_cast<std::size_t>(call)] = PendingFailure{successes, status};
}

bool OffscreenHost::running() const { return state_->running; }
int OffscreenHost::exit_status() const { return state_->exit_status; }
const std::string& OffscreenHost::error_line() const { return state_->error_line; }
Nanos OffscreenHost::now() const { return state_->now; }
std::int64_t OffscreenHost::ticks() const { return state_->ticks; }
int OffscreenHost::width() const { return state_->config.width; }
int OffscreenHost::height() const { return state_->config.height; }
double OffscreenHost::twips_per_pixel() const { return state_->config.twips_per_pixel; }

Colour OffscreenHost::Pixel(int x, int y) const { return state_->pixels[PixelIndex(x, y, state_->config.width)]; }

std::span<const Colour> OffscreenHost::pixels() const { return state_->pixels; }
std::span<const PixelRect> OffscreenHost::panels() const { return state_->cutouts; }
const std::vector<Record>& OffscreenHost::records() const { return state_->records; }
void OffscreenHost::ClearRecords() { state_->records.clear(); }
Form& OffscreenHost::form() { return *state_->form; }
Window& OffscreenHost::window() { return state_->window; }

}  // namespace host::offscreen
