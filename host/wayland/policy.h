// How the window description's settings and what the compositor says become the
// Wayland window's: the title and app id, full screen, the size of the buffers
// and the twips in a pixel. Pure functions, checked without a compositor.
#pragma once

#include <string_view>

#include "host/description.h"

namespace host::wayland {

// The desktop entry the package installs is rosefall.desktop: a compositor or a
// dock finds the program's name and icon through this id.
constexpr std::string_view kAppId = "rosefall";

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct ToplevelPolicy {
  std::string_view title;
  bool fullscreen = false;  // a maximized form covers its output, with no frame
  Size restored;            // in the compositor's logical pixels: what a restored form asks for
};

ToplevelPolicy ToplevelPolicyFor(const FormSettings& form);

// An output of scale 2 has two buffer pixels to each logical one, as a 192-dpi X
// screen has: 7.5 twips to the pixel where scale 1 has 15.
double TwipsPerPixelForScale(int scale);

// The logical size to draw at for a configure of this size. Zero means the
// compositor leaves the size to the client (sway's first configure, before it
// makes the window full screen): a full-screen window then takes its output's
// size, so that its first buffer is already the size it ends up at; any other
// takes its restored size. A size with no output known yet is at least 1x1.
Size LogicalSizeFor(Size configured, const ToplevelPolicy& policy, Size output);

// An output's logical size: its mode in pixels over its scale.
Size OutputLogicalSize(Size mode, int scale);

}  // namespace host::wayland
