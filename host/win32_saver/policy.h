// The screen saver's small rules, free of any window: the window each mode makes,
// and when the pointer has moved far enough to end a full-screen run.
#pragma once

#include <optional>

#include "host/common/raster.h"
#include "host/win32/policy.h"

namespace host::win32_saver {

// The saver's window, in the backend's terms, and what the saver adds to it.
struct WindowPlan {
  win32::FormPlan form;
  bool hide_pointer = false;
  bool ends_on_input = false;  // keys, buttons and a moved pointer end the run
};

// The full screen: a topmost popup over every monitor (the virtual screen),
// without a taskbar button, that takes the keyboard and ends on the user's first
// sign of life. The preview: a child filling the settings dialog's window (its
// client area), which takes no input (the dialog's buttons are the user's business).
WindowPlan FullScreenPlan(PixelRect virtual_screen);
WindowPlan PreviewPlan(PixelRect parent_client);

// How far the pointer may wander before the run ends: a mouse on a desk jitters
// by a pixel or two without anyone touching it.
constexpr int kPointerTolerance = 4;

// Where the pointer was when the run started, and whether it has left there.
class PointerWatch {
 public:
  PointerWatch() = default;
  PointerWatch(int x, int y) : start_{Point{x, y}} {}

  // True when the pointer at (x, y), in screen pixels, is more than the tolerance
  // from its start along either axis. With no start known, the first position
  // seen becomes it.
  bool MovedAway(int x, int y);

 private:
  struct Point {
    int x = 0;
    int y = 0;
  };
  std::optional<Point> start_;
};

}  // namespace host::win32_saver
