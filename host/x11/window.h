// The program's window on X: one top-level window made as the description's
// policy says, with its picture panels as child windows.
#pragma once

#include "host/x11/xlib.h"

#include <optional>
#include <string>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/policy.h"
#include "host/x11/resources.h"

namespace host::x11 {

// The server's default visual, which must be true colour.
struct VisualFormat {
  Visual* visual = nullptr;
  int depth = 0;
  PixelFormat pixels;
};
std::optional<VisualFormat> DefaultTrueColour(Display* display, std::string& error);

// Creates the window, its properties and the session's panels, all mapped but
// the window itself, which Show then maps: everything a window manager reads
// must be set before that.
::Window CreateWindow(Connection& connection, const Session& session, const WindowPolicy& policy,
                      const VisualFormat& format);

// The session's panels as mapped child windows of the parent, which may be
// another window than the program's own top-level one (the screen-saver hack's
// scene).
void CreatePanels(Connection& connection, const Session& session, ::Window parent, const VisualFormat& format);

void Show(Connection& connection, ::Window window);

}  // namespace host::x11
