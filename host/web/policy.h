// Small pure functions from what the browser reports to what the session and
// the page need, testable without a browser.
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/raster.h"
#include "host/common/session.h"

namespace host::web {

// Twips per device pixel at a device pixel ratio: the logical dpi is 96 times
// the ratio, rounded to a whole number first as the desktop does with Xft.dpi
// (1.25 gives 120 dpi and 12 twips).
double TwipsPerPixelForRatio(double ratio);

// A length in CSS pixels to the nearest device pixels, and back: the page lays
// its canvases out in CSS pixels, the session counts device pixels.
int ToDevicePixels(double css, double ratio);
double ToCssPixels(int device, double ratio);

// A length of the viewport in device pixels: the browser's own count of them
// (`reported`, from a ResizeObserver's device-pixel content box; negative for
// none) where it agrees with the CSS length times the ratio to within a
// pixel, else that product to the nearest device pixel. Chromium's emulated
// device scale reports CSS pixels as device ones; a real scale reports the
// pixels the layout covers, which the product can miss by one.
int ViewportDevicePixels(double css, double ratio, int reported);

// The session's button for a DOM MouseEvent.button: 0 the main button, 2 the
// secondary one; the middle button and the others click nothing.
Button ButtonOf(int dom_button);

// A colour as a canvas's bytes: &H00BBGGRR is R, G, B in memory order, so with
// the alpha byte set it is the canvas's own RGBA.
constexpr std::uint32_t CanvasBytes(Colour colour) { return (colour & 0x00FFFFFFU) | 0xFF000000U; }

// A system colour by its index as the page shows it: a page has no colour
// scheme, so menu text is black, as on the desktop's default, and so is the rest.
constexpr Colour SystemColour(int /*index*/) { return 0x000000; }

// The surface cut into square tiles of `side` device pixels, row by row, the
// last ones in a row or a column as small as the surface leaves them. Each tile
// is a canvas of its own, so that a tick that changes a few pixels makes the
// browser take only the tiles they lie in.
std::vector<PixelRect> Tiles(int width, int height, int side);

// The tile of the grid above that holds pixel (x, y).
inline int TileOf(int x, int y, int width, int side) {
  const int columns = (width + side - 1) / side;
  return (y / side) * columns + x / side;
}

}  // namespace host::web
