/*
 * Stateless conversions: Page::Measure sizes the viewport through them, App turns ratios and
 * buttons into session terms, and Page cuts its grids with Tiles.
 */
#include "host/web/policy.h"

#include <algorithm>
#include <cmath>

#include "host/common/panels.h"

namespace host::web {

namespace {
constexpr double kCssDpi = 96.0;
constexpr int kMainButton = 0;
constexpr int kSecondaryButton = 2;
}  // namespace

double TwipsPerPixelForRatio(double ratio) { return TwipsPerPixelForDpi(kCssDpi * ratio); }

int ToDevicePixels(double css, double ratio) { return static_cast<int>(std::lround(css * ratio)); }

double ToCssPixels(int device, double ratio) { return device / ratio; }

int ViewportDevicePixels(double css, double ratio, int reported) {
  // At 100.5 CSS pixels and ratio 1.5 the product is 150.75: a reported 150 is kept, while 100 is
  // refused and gives 151.
  if (reported >= 0 && std::fabs(reported - css * ratio) < 1.0) return reported;
  return ToDevicePixels(css, ratio);
}

Button ButtonOf(int dom_button) {
  switch (dom_button) {
    case kMainButton:
      return Button::Left;
    case kSecondaryButton:
      return Button::Right;
    default:
      return Button::Other;
  }
}

// The order must match TileOf's index. Width 130 with side 64 gives widths 64, 64 and 2; a zero
// width or height gives no tiles. The side must be positive for the loops to advance.
std::vector<PixelRect> Tiles(int width, int height, int side) {
  std::vector<PixelRect> tiles;
  for (int y = 0; y < height; y += side) {
    for (int x = 0; x < width; x += side)
      tiles.push_back({x, y, std::min(side, width - x), std::min(side, height - y)});
  }
  return tiles;
}

}  // namespace host::web
