// What every backend does alike with the window description's measurements:
// twips to pixels, system colours, and the picture a panel shows.
#pragma once

#include <cmath>

#include "host/common/image.h"
#include "host/common/raster.h"
#include "host/description.h"

namespace host {

// Twips per pixel at a logical dpi: 15 at 96 dpi, 12 at 120. A fractional dpi
// (desktops may report 105.6) is rounded to a whole number first.
inline double TwipsPerPixelForDpi(double dpi) {
  const double whole = std::round(dpi);
  return 1440.0 / (whole >= 1.0 ? whole : 96.0);
}

// A place in twips, to the nearest pixels.
inline PixelRect ToPixels(const TwipsRect& place, double twips_per_pixel) {
  const auto px = [&](std::int32_t twips) { return static_cast<int>(std::lround(twips / twips_per_pixel)); };
  return {px(place.left), px(place.top), px(place.width), px(place.height)};
}

// A colour with the top bit set names a system colour by its index.
constexpr bool IsSystemColour(Colour colour) { return (colour & 0x80000000U) != 0; }
constexpr int SystemColourIndex(Colour colour) { return static_cast<int>(colour & 0x00FFFFFFU); }
constexpr int kSystemColourMenuText = 7;

// What a panel shows at a pixel of its own (dx, dy from its top-left corner): its
// picture at 1:1 where the picture reaches, its BackColor elsewhere.
inline Colour PanelPixel(const Image& picture, Colour back_color, int dx, int dy) {
  if (dx < picture.width && dy < picture.height) return picture.At(dx, dy);
  return back_color;
}

}  // namespace host
