// The window services of the offscreen host: reads of the window's size and colour,
// and circles drawn into the in-memory surface.
#include "host/common/panels.h"
#include "host/common/raster.h"
#include "host/offscreen/state.h"

namespace host::offscreen {

Status State::Consume(Call call) {
  auto& pending = failures[static_cast<std::size_t>(call)];
  if (!pending) return kStatusOk;
  if (pending->successes_left > 0) {
    --pending->successes_left;
    return kStatusOk;
  }
  const Status status = pending->status;
  pending.reset();
  return status;
}

Colour State::Resolve(Colour colour) const {
  if (!IsSystemColour(colour)) return colour;
  return SystemColourIndex(colour) == kSystemColourMenuText ? config.menu_text_colour : 0;
}

Status OffscreenWindow::ReadWidth(Single& out) {
  const Status status = state_.Consume(Call::Width);
  if (status >= 0) out = static_cast<Single>(state_.config.width * state_.config.twips_per_pixel);
  state_.Note([&] { return Record{.call = Call::Width, .value = out, .status = status}; });
  return status;
}

Status OffscreenWindow::ReadHeight(Single& out) {
  const Status status = state_.Consume(Call::Height);
  if (status >= 0) out = static_cast<Single>(state_.config.height * state_.config.twips_per_pixel);
  state_.Note([&] { return Record{.call = Call::Height, .value = out, .status = status}; });
  return status;
}

Status OffscreenWindow::ReadBackColor(Colour& out) {
  const Status status = state_.Consume(Call::BackColor);
  if (status >= 0) out = state_.project.window->form.back_color;
  state_.Note([&] { return Record{.call = Call::BackColor, .value = static_cast<Single>(out), .status = status}; });
  return status;
}

Status OffscreenWindow::DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour,
                                   Single /*start*/, Single /*end*/, Single /*aspect*/) {
  const Status status = state_.Consume(Call::Circle);
  state_.Note([&] {
    return Record{
        .call = Call::Circle, .flags = flags, .x = x, .y = y, .radius = radius, .colour = colour, .status = status};
  });
  if (status < 0) return status;
  const Colour pen = state_.Resolve(CirclePen(flags, colour, state_.project.window->form.fore_color));
  const Clip clip{state_.config.width, state_.config.height, state_.cutouts};
  RasteriseCircle(x, y, radius, state_.config.twips_per_pixel, clip,
                  [&](int px, int py) { state_.pixels[PixelIndex(px, py, state_.config.width)] = pen; });
  return status;
}

void RecordingRandom::Reseed() {
  inner_->Reseed();
  state_.Note([&] { return Record{.call = Call::Reseed}; });
}

Single RecordingRandom::Draw() {
  const Single value = inner_->Draw();
  state_.Note([&] { return Record{.call = Call::Draw, .value = value}; });
  return value;
}

}  // namespace host::offscreen
