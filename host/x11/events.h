// What the X server says about the window, translated into calls on the session:
// when the window counts as shown, buttons, exposures, resizes, the monitor
// changing and the close.
#pragma once

#include "host/x11/xlib.h"

#include "host/common/raster.h"
#include "host/common/session.h"
#include "host/x11/connection.h"

namespace host::x11 {

class Painter;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What the window system reports about the window's showing.
struct PlatformEvent {
  enum class Kind {
    Configure,  // the window's size is now `size`
    Map,        // the window is mapped
    Unmap,
    Exposed,  // part of the window is visible and was repainted
    Bounds,   // the size the window is meant to have is now `size`
  };
  Kind kind = Kind::Map;
  Size size;
};

// The window counts as shown at its full size once it is mapped and has the size
// it was made for (the monitor's, when maximized). A window manager may first map
// it at another size and only then make it full screen; the routine reads the
// size, so it must wait for that. Focus is no part of this: a window manager may
// refuse the first focus, and there is no other window of this program that it
// could come back from.
class ActivationLatch {
 public:
  ActivationLatch(Size window, Size full) : window_(window), full_(full) {}

  // True exactly once: for the event at which the window is first shown.
  bool On(const PlatformEvent& event);

 private:
  [[nodiscard]] bool Ready() const { return mapped_ && window_ == full_; }

  Size window_;
  Size full_;
  bool mapped_ = false;
  bool delivered_ = false;
};

// The core protocol's buttons: 1 is the left, 3 the right; the middle one and
// the wheel's 4 to 7 are others.
Button ButtonFor(unsigned button);

class Events {
 public:
  Events(Connection& connection, Session& session, Painter& painter, ::Window window);

  // Translates one event; the caller checks the session's running() after it.
  void Handle(XEvent& event);

 private:
  void Showing(const PlatformEvent& event);
  void Configured(const XConfigureEvent& event);
  void Exposed(const XExposeEvent& event);
  void Message(const XClientMessageEvent& event);
  void ScreenChanged(XEvent& event);

  Connection& connection_;
  Session& session_;
  Painter& painter_;
  ::Window window_;
  ActivationLatch latch_;
};

}  // namespace host::x11
