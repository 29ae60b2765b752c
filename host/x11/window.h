// The program's window on X: one top-level window at the monitor's bounds, with no
// decorations and no taskbar entry, and its picture panels as child windows.
#pragma once

#include "host/x11/xlib.h"

#include <optional>
#include <string>
#include <vector>

#include "host/common/raster.h"
#include "host/description.h"
#include "host/x11/connection.h"
#include "host/x11/resources.h"

namespace host::x11 {

// The server's default visual, which must be true colour.
struct VisualFormat {
  Visual* visual = nullptr;
  int depth = 0;
  PixelFormat pixels;
};
std::optional<VisualFormat> DefaultTrueColour(Display* display, std::string& error);

struct BuiltWindow {
  ::Window window = kNone;
  std::vector<PixelRect> panels;  // in creation order, pixels from the window's corner
};

// Creates the window, its properties and its panels, all mapped but the window
// itself, which Show then maps: everything a window manager reads must be set
// before that.
BuiltWindow BuildWindow(Connection& connection, const WindowDescription& description, PixelRect bounds,
                        double twips_per_pixel, const VisualFormat& format);

void Show(Connection& connection, ::Window window);

}  // namespace host::x11
