// The decisions the X11 backend takes on the window system's events, kept free of
// Xlib so they can be checked without a display: when the window counts as shown
// (Activate) and when buttons make a click.
#pragma once

#include <span>

#include "host/common/raster.h"

namespace host::x11 {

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
    Bounds,   // the monitor the window covers now has size `size`
  };
  Kind kind = Kind::Map;
  Size size;
};

// Activate comes once, when the window first shows at the full size of its
// monitor. A window manager may first map it at another size and only then make
// it full screen; the routine reads the size, so it must wait for that. Focus is
// no part of this: a window manager may refuse the first focus, and focus coming
// back from another application is not an activation of this program's window.
class ActivationLatch {
 public:
  ActivationLatch(Size window, Size monitor) : window_(window), monitor_(monitor) {}

  // True exactly once: for the event at which Activate is to be delivered.
  bool On(const PlatformEvent& event);

 private:
  [[nodiscard]] bool Ready() const { return mapped_ && window_ == monitor_; }

  Size window_;
  Size monitor_;
  bool mapped_ = false;
  bool delivered_ = false;
};

// A button as the window receives it: press or release, which button, where on
// the window (pixels from its top-left corner).
struct ButtonEvent {
  bool press = true;
  unsigned button = 1;
  int x = 0;
  int y = 0;
};

// A click is the left or the right button pressed and released on the window's
// own surface, outside its panels. The other buttons (the middle one, the wheel's
// 4 to 7) make none.
class ClickTracker {
 public:
  // True when the event completes a click.
  bool On(const ButtonEvent& event, Size surface, std::span<const PixelRect> panels);

 private:
  unsigned held_ = 0;  // the button whose press started a click, 0 for none
};

}  // namespace host::x11
