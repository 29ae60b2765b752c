// Xlib and its extensions, included once for the whole backend. Xlib defines
// macros (Status, None, Expose, ...) that collide with names of the host's own
// contract; they are turned into constants here and undefined, so every file can
// include this and the host's headers in any order.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

namespace host::x11 {
constexpr unsigned long kNone = None;  // no window, atom, pixmap or cursor
constexpr int kExposeEvent = Expose;
}  // namespace host::x11

#undef None
#undef Expose
#undef Status
