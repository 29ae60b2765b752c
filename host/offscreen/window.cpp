// The offscreen host's window: the buffer the session paints into, made at the
// configured size and shown at once, as a maximized window is.
#include "host/offscreen/state.h"
#include "host/random.h"

namespace host::offscreen {

// Puts the session, its recording window and generator, and the pixel buffer behind one State,
// which the accessors here read. Construction only assembles that State, with a clock-seeded
// generator when none is passed in; Start then creates the session and gives the buffer its size.
// Pixel needs Start to have run and a point inside the window, since the buffer is empty before
// that.
OffscreenHost::OffscreenHost(const Project& project, Config config, std::unique_ptr<Random> random)
    : state_(std::make_unique<State>(project, config, random ? std::move(random) : std::make_unique<ClockRandom>())) {}

OffscreenHost::~OffscreenHost() = default;

void OffscreenHost::Start() {
  State& s = *state_;
  s.session.Create(s.random, &s.window);
  const Geometry& geometry = s.session.geometry();
  // The size comes from the session's geometry, so Create runs first. Both factors are widened
  // before multiplying, so the product is not computed in int.
  s.pixels.assign(static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height), 0);
  s.Refill({0, 0, geometry.width, geometry.height});
  s.session.Shown();
}

int OffscreenHost::width() const { return state_->session.geometry().width; }
int OffscreenHost::height() const { return state_->session.geometry().height; }
double OffscreenHost::twips_per_pixel() const { return state_->session.geometry().twips_per_pixel; }

Colour OffscreenHost::Pixel(int x, int y) const { return state_->pixels[PixelIndex(x, y, width())]; }
std::span<const Colour> OffscreenHost::pixels() const { return state_->pixels; }
std::span<const PixelRect> OffscreenHost::panels() const { return state_->session.cutouts(); }

bool OffscreenHost::running() const { return state_->session.running(); }
int OffscreenHost::exit_status() const { return state_->session.exit_status(); }
const std::string& OffscreenHost::error_line() const { return state_->session.error_line(); }
Nanos OffscreenHost::now() const { return state_->now; }
std::int64_t OffscreenHost::ticks() const { return state_->session.ticks(); }

const std::vector<Record>& OffscreenHost::records() const { return state_->records; }
void OffscreenHost::ClearRecords() { state_->records.clear(); }
// The call's numeric value picks its slot and must be below the array's 6. A second request for
// the same call replaces the one still waiting.
void OffscreenHost::FailAfter(Call call, int successes, Status status) {
  state_->failures[static_cast<std::size_t>(call)] = PendingFailure{successes, status};
}
Form& OffscreenHost::form() { return state_->session.form(); }
Window& OffscreenHost::window() { return state_->window; }

}  // namespace host::offscreen
