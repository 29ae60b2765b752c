// The program's window on X: one top-level window made as the description's
// policy says, with its picture panels as child windows.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/policy.h"

namespace host::x11 {

// The screen's default visual, which must be true colour.
std::optional<VisualFormat> DefaultTrueColour(const Connection& connection, std::string& error);

// Creates the window, its properties and the session's panels, all mapped but
// the window itself, which Show then maps: everything a window manager reads
// must be set before that.
xcb_window_t CreateWindow(Connection& connection, const Session& session, const WindowPolicy& policy,
                          const VisualFormat& format);

// The session's panels as mapped child windows of the parent, which may be
// another window than the program's own top-level one (the screen-saver hack's
// scene).
void CreatePanels(Connection& connection, const Session& session, xcb_window_t parent, const VisualFormat& format);

// The WM_NAME, _NET_WM_NAME and WM_CLASS of a top-level window.
void SetNames(const Connection& connection, xcb_window_t window, std::string_view caption, std::string_view instance);
// WM_PROTOCOLS: the window manager's close comes as WM_DELETE_WINDOW.
void SetDeleteProtocol(const Connection& connection, xcb_window_t window);

void Show(const Connection& connection, xcb_window_t window);

}  // namespace host::x11
