// What the X11 backend reads from the desktop's settings and the server's visual:
// the logical dpi, and how a colour becomes a pixel value.
#pragma once

#include <optional>

#include "host/host.h"

namespace host::x11 {

constexpr double kDefaultDpi = 96.0;

// The logical dpi the desktop announces as Xft.dpi in the resource string (the
// server's RESOURCE_MANAGER property), if it names a usable one. The monitor's
// millimetres are never consulted: desktops scale by this setting alone.
std::optional<double> DpiFromResources(const char* resources);

// Twips per pixel for the resource string: from Xft.dpi, else at 96 dpi.
double TwipsPerPixelFromResources(const char* resources);

// The channel masks of a true-colour visual.
struct PixelFormat {
  unsigned long red_mask = 0xFF0000;
  unsigned long green_mask = 0x00FF00;
  unsigned long blue_mask = 0x0000FF;
};

// X has no colour scheme: a system colour by its index resolves as on a plain
// desktop, menu text black, and the rest black too.
Colour SystemColour(int index);

// &H00BBGGRR as the visual's pixel value.
unsigned long ToPixel(Colour colour, const PixelFormat& format);

}  // namespace host::x11
