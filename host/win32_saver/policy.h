// The screen saver's small rules, free of any window: the window each mode makes,
// and when the pointer has moved far enough to end a full-screen run.
#pragma once

#include <cstdint>
#include <optional>

namespace host::win32_saver {

// The styles of the saver's one window.
struct WindowPlan {
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  bool hide_pointer = false;
  bool ends_on_input = false;  // keys, buttons and a moved pointer end the run
};

// The full-screen window: a popup over everything, without a taskbar button,
// that ends on the user's first sign of life. The preview: a child of the
// settings dialog's window, which takes no input (the dialog's buttons are the
// user's business).
WindowPlan FullScreenPlan();
WindowPlan PreviewPlan();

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
