// What the offscreen window system does for the session: paints the net change
// of each routine into the buffer, keeps the fake clock and knows one colour
// scheme.
#include <algorithm>

#include "host/common/panels.h"
#include "host/offscreen/state.h"

namespace host::offscreen {

void BufferSink::Paint(std::span<const ColourChange> changes) {
  const int width = state_.session.geometry().width;
  for (const ColourChange& change : changes) {
    for (const PixelPoint& p : change.points) state_.pixels[PixelIndex(p.x, p.y, width)] = change.colour;
  }
}

Nanos BufferSink::Now() { return state_.now; }

Colour BufferSink::SystemColour(int index) {
  return index == kSystemColourMenuText ? state_.config.menu_text_colour : 0;
}

void State::Refill(PixelRect area) {
  const int width = session.geometry().width;
  const int height = session.geometry().height;
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, width);
  const int y1 = std::min(area.y + area.height, height);
  const Colour back = session.back_color();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) pixels[PixelIndex(x, y, width)] = back;
  }
  for (const Panel& panel : session.panels()) {
    const PixelRect& place = panel.place;
    for (int y = std::max(y0, place.y); y < std::min(y1, place.y + place.height); ++y) {
      for (int x = std::max(x0, place.x); x < std::min(x1, place.x + place.width); ++x) {
        pixels[PixelIndex(x, y, width)] = PanelPixel(panel.picture, panel.back_color, x - place.x, y - place.y);
      }
    }
  }
}

}  // namespace host::offscreen
