#include "host/common/session.h"

#include <utility>

#include "host/common/panels.h"

namespace host {

std::vector<Colour> Panel::Face() const {
  std::vector<Colour> face(static_cast<std::size_t>(std::max(place.width, 0)) *
                           static_cast<std::size_t>(std::max(place.height, 0)));
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) face[PixelIndex(x, y, place.width)] = PanelPixel(picture, back_color, x, y);
  }
  return face;
}

Status Surface::ReadWidth(Single& out) {
  const Status status = session_.sink().Check(Operation::Width);
  if (status >= 0) out = static_cast<Single>(session_.geometry().width * session_.geometry().twips_per_pixel);
  return status;
}

Status Surface::ReadHeight(Single& out) {
  const Status status = session_.sink().Check(Operation::Height);
  if (status >= 0) out = static_cast<Single>(session_.geometry().height * session_.geometry().twips_per_pixel);
  return status;
}

Status Surface::ReadBackColor(Colour& out) {
  const Status status = session_.sink().Check(Operation::BackColor);
  if (status >= 0) out = session_.description().form.back_color;
  return status;
}

Status Surface::DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single /*start*/,
                           Single /*end*/, Single /*aspect*/) {
  const Status status = session_.sink().Check(Operation::Circle);
  if (status < 0) return status;
  const Colour pen = session_.Resolve(CirclePen(flags, colour, session_.description().form.fore_color));
  SurfaceModel& model = session_.model();
  RasteriseCircle(x, y, radius, session_.geometry().twips_per_pixel, session_.clip(),
                  [&](int px, int py) { model.Set(px, py, pen); });
  return status;
}

Session::Session(const Project& project, Sink& sink, Geometry geometry)
    : project_(project),
      sink_(sink),
      geometry_(geometry),
      model_(geometry.width, geometry.height, Resolve(project.window->form.back_color)) {
  // The panels in the order the description lists them. A picture the decoder
  // cannot read leaves its panel showing only its BackColor.
  for (const PanelSettings& settings : description().panels) {
    Panel panel{.settings = &settings, .place = {}, .back_color = Resolve(settings.back_color), .picture = {}};
    std::string ignored;
    if (!DecodeGif(settings.picture, panel.picture, ignored)) panel.picture = {};
    panels_.push_back(std::move(panel));
  }
  PlacePanels();
}

Session::~Session() = default;

void Session::PlacePanels() {
  cutouts_.clear();
  for (Panel& panel : panels_) {
    panel.place = ToPixels(panel.settings->place, geometry_.twips_per_pixel);
    cutouts_.push_back(panel.place);
  }
}

Colour Session::Resolve(Colour colour) const {
  return IsSystemColour(colour) ? sink_.SystemColour(SystemColourIndex(colour)) : colour;
}

void Session::Create(Random& random, Window* window) {
  Services services{window != nullptr ? *window : surface_, random};
  form_ = project_.create_form(services);
  running_ = true;
  if (description().timer.enabled) timer_.emplace(description().timer.interval_ms, sink_.Now());
}

void Session::Shown() {
  if (!activated_) Activate();
}

void Session::FocusArrived(FocusFrom from) {
  // Switching back from another application is no activation of this program's
  // window; only the very first focus, or one from a window of this program, is.
  if (!activated_ || from == FocusFrom::ThisProgram) Activate();
}

// The timer has been running since the window object was created, but on the
// platform this program was written for the first show's Activate always comes
// before the first timer message, so no tick reaches the rain before it is
// seeded: a tick then would draw drop 0 of empty tables, a dot left at the
// top-left corner for good. The ticks that fell due before are dropped, not
// delivered at once.
void Session::Activate() {
  if (!running_) return;
  if (!activated_ && timer_) static_cast<void>(timer_->Take(sink_.Now()));
  activated_ = true;
  Deliver(Event::Activate);
}

// A press over the surface starts a click with its button; only the release of
// that same button, over the surface again, completes it. A press or release
// over a panel, or off the window, counts for nothing.
void Session::ButtonPressed(Button button, int x, int y) {
  if (button == Button::Other || held_ != Button::Other) return;
  if (clip().Allows(x, y)) held_ = button;
}

void Session::ButtonReleased(Button button, int x, int y) {
  if (button == Button::Other || button != held_) return;
  held_ = Button::Other;
  if (clip().Allows(x, y)) Deliver(Event::Click);
}

void Session::ButtonsLost() { held_ = Button::Other; }

void Session::ClockReached(Nanos now) {
  if (!running_ || !timer_ || !timer_->Take(now) || !activated_) return;
  ++ticks_;
  Deliver(Event::Timer);
}

std::optional<Nanos> Session::NextDeadline() const {
  if (!running_ || !timer_ || !activated_) return std::nullopt;
  return timer_->deadline();
}

// The window system refilled the area with BackColor, and the drops there are
// gone until a tick draws them again.
void Session::Exposed(PixelRect area) { model_.Forget(area); }

// The window system discards a window's content on a change of size.
void Session::Resized(int width, int height) {
  if (width == geometry_.width && height == geometry_.height) return;
  geometry_.width = width;
  geometry_.height = height;
  model_.Resize(width, height);
  model_.Forget({0, 0, width, height});
}

void Session::ScaleChanged(double twips_per_pixel) {
  geometry_.twips_per_pixel = twips_per_pixel;
  PlacePanels();
}

void Session::Closed() {
  if (running_) End(0, {});
}

// One routine at a time: a platform that runs a nested message loop inside a
// routine (a message box) must not start another one. What the routine drew
// reaches the window even when it stopped at a run-time error.
void Session::Deliver(Event event) {
  if (!running_ || delivering_ || !form_) return;
  delivering_ = true;
  bool ended = false;
  std::string failure;
  try {
    switch (event) {
      case Event::Activate:
        form_->Activate();
        break;
      case Event::Click:
        form_->Click();
        break;
      case Event::Timer:
        form_->Timer();
        break;
    }
  } catch (const ProgramEnd&) {
    ended = true;
  } catch (const RunTimeError& error) {
    failure = std::string("rosefall: ") + error.what();
  }
  sink_.Paint(model_.TakeChanges());
  delivering_ = false;
  if (!failure.empty()) {
    End(1, std::move(failure));
  } else if (ended) {
    End(0, {});
  }
}

void Session::End(int exit_status, std::string line) {
  running_ = false;
  exit_status_ = exit_status;
  error_line_ = std::move(line);
  if (!error_line_.empty()) sink_.Report(error_line_);
}

}  // namespace host
