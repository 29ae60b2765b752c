// The one circle rasteriser that every backend drawing into pixels uses, so that
// every platform sets exactly the same pixels for the same call.
//
// The pen is one pixel wide and solid and replaces the pixels it covers; only the
// outline is drawn. Because the pixels depend on nothing but the call's centre,
// radius and the twips per pixel, drawing the same circle again in the background
// colour removes exactly what the first call set.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/host.h"
#include "host/numeric.h"

namespace host {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  [[nodiscard]] bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The colour a Circle call draws in: the one given with flag word 2, else the
// window's ForeColor.
constexpr Colour CirclePen(std::int32_t flags, Colour given, Colour fore_color) {
  return (flags & kCircleColourGiven) != 0 ? given : fore_color;
}

// Where pixel (x, y) lies in a row-by-row buffer of the given width.
inline std::size_t PixelIndex(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// Where drawing may land: inside the surface and outside every region cut out of
// the window's drawing (its child panels).
struct Clip {
  int width = 0;
  int height = 0;
  std::span<const PixelRect> cutouts;

  // True when every pixel of the area may be drawn, so no pixel needs a check.
  [[nodiscard]] bool AllowsAll(const PixelRect& area) const {
    if (area.x < 0 || area.y < 0 || area.x + area.width > width || area.y + area.height > height) return false;
    for (const PixelRect& cut : cutouts) {
      if (area.x < cut.x + cut.width && cut.x < area.x + area.width && area.y < cut.y + cut.height &&
          cut.y < area.y + area.height) {
        return false;
      }
    }
    return true;
  }

  [[nodiscard]] bool Allows(int px, int py) const {
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    for (const PixelRect& cut : cutouts) {
      if (cut.Contains(px, py)) return false;
    }
    return true;
  }
};

// A position in twips maps to the pixel that covers it.
inline int TwipsToPixel(double twips, double twips_per_pixel) {
  return static_cast<int>(Floor(twips / twips_per_pixel));
}

// A radius in twips maps to the nearest whole number of pixels, a half going up.
// A radius of 0 (anything under half a pixel) still shows one pixel, so every drop
// is visible.
inline int RadiusToPixels(double twips, double twips_per_pixel) {
  return static_cast<int>(Floor(std::fabs(twips) / twips_per_pixel + 0.5));
}

namespace detail {

// The up to eight mirror images of an octant point, each pixel once. Checked
// against the clip unless the whole circle is known to lie where drawing may land.
template <bool kChecked, class Plot>
void PlotOctants(int cx, int cy, int a, int b, const Clip& clip, Plot& plot) {
  const auto put = [&](int dx, int dy) {
    if (!kChecked || clip.Allows(cx + dx, cy + dy)) plot(cx + dx, cy + dy);
  };
  if (a == 0) {
    put(0, b), put(0, -b), put(b, 0), put(-b, 0);
  } else if (a == b) {
    put(a, a), put(-a, a), put(a, -a), put(-a, -a);
  } else {
    put(a, b), put(-a, b), put(a, -b), put(-a, -b);
    put(b, a), put(-b, a), put(b, -a), put(-b, -a);
  }
}

// Midpoint circle: a runs up the first octant while the error term picks b.
template <bool kChecked, class Plot>
void MidpointCircle(int cx, int cy, int r, const Clip& clip, Plot& plot) {
  int a = 0;
  int b = r;
  int error = 1 - r;
  while (a <= b) {
    PlotOctants<kChecked>(cx, cy, a, b, clip, plot);
    if (error < 0) {
      error += 2 * a + 3;
    } else {
      error += 2 * (a - b) + 5;
      --b;
    }
    ++a;
  }
}

}  // namespace detail

// Calls plot(px, py) once for every pixel of the outline that the clip allows.
template <class Plot>
void RasteriseCircle(double x, double y, double radius, double twips_per_pixel, const Clip& clip, Plot&& plot) {
  // A centre far outside the surface can reach no pixel; this also keeps the
  // integer arithmetic below in range.
  const double limit = 1.0e8;
  if (!(std::fabs(x) < limit && std::fabs(y) < limit && std::fabs(radius) < limit)) return;
  const int cx = TwipsToPixel(x, twips_per_pixel);
  const int cy = TwipsToPixel(y, twips_per_pixel);
  const int r = RadiusToPixels(radius, twips_per_pixel);
  if (r == 0) {
    if (clip.Allows(cx, cy)) plot(cx, cy);
  } else if (clip.AllowsAll({cx - r, cy - r, 2 * r + 1, 2 * r + 1})) {
    detail::MidpointCircle<false>(cx, cy, r, clip, plot);
  } else {
    detail::MidpointCircle<true>(cx, cy, r, clip, plot);
  }
}

}  // namespace host
