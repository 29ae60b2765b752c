// The windows of the screen-saver hack. The window it is given (the daemon's, a
// settings preview's, or the root) is another program's: the hack selects no
// input on it and only reads its size. The scene is drawn in a child window of
// the hack's own that fills it, with the picture panels inside, so that
// exposures, and the end of the given window, reach the hack through a window
// it made. Asked for no window, it makes a normal top-level one to be that host.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11saver/arguments.h"

namespace host::saver {

// The size of the window the hack opens for itself.
constexpr x11::Size kOwnWindowSize{800, 600};

// The window the scene fills, and what the scene must be made to match it.
struct HostWindow {
  xcb_window_t window = XCB_NONE;
  bool own = false;   // made by the hack, so closed by the window manager
  bool root = false;  // the root window, which a window manager arranges windows on
  x11::Size size;
  x11::VisualFormat format;
};

// Finds the window the arguments name, or makes the hack's own; none, with the
// one line to end with, when the window does not exist or cannot be drawn in.
std::optional<HostWindow> OpenHost(x11::Connection& connection, const Target& target,
                                   const WindowDescription& description, std::string& error);

// The host's size now; none once the window has gone.
std::optional<x11::Size> HostSize(const x11::Connection& connection, xcb_window_t host);

// Creates the scene's window over the whole host, on the session's background,
// with the session's panels, and maps it (and the host, when it is the hack's
// own).
xcb_window_t CreateScene(x11::Connection& connection, const Session& session, const HostWindow& host);

}  // namespace host::saver
