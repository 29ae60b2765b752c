// The offscreen host's scripted events, each translated into what the session
// hears from a real window system.
#include "host/offscreen/state.h"

namespace host::offscreen {

void OffscreenHost::Advance(Nanos duration) {
  // The clock moves before the session hears of it, because the session's sink reads the time from
  // this same field.
  state_->now += duration;
  state_->session.ClockReached(state_->now);
}

void OffscreenHost::RunTicks(int n) {
  State& s = *state_;
  for (int i = 0; i < n; ++i) {
    const std::optional<Nanos> deadline = s.session.NextDeadline();
    // With no deadline there is no time to move to, so fewer than n ticks may be delivered.
    if (!deadline) return;
    Advance(*deadline - s.now);
  }
}

void OffscreenHost::Click(int px, int py) { Click(Button::Left, px, py); }

void OffscreenHost::Click(Button button, int px, int py) {
  state_->session.ButtonPressed(button, px, py);
  state_->session.ButtonReleased(button, px, py);
}

void OffscreenHost::Activate() { state_->session.FocusArrived(FocusFrom::ThisProgram); }

void OffscreenHost::Close() { state_->session.Closed(); }

void OffscreenHost::Repaint(PixelRect area) {
  state_->Refill(area);
  state_->session.Exposed(area);
}

void OffscreenHost::Resize(int width, int height) {
  State& s = *state_;
  // Refill clips to the session's geometry and indexes by its width, so the session and the buffer
  // both take the new size before it runs.
  s.session.Resized(width, height);
  s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  s.Refill({0, 0, width, height});
}

}  // namespace host::offscreen
