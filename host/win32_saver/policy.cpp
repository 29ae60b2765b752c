#include "host/win32_saver/policy.h"

#include <cstdlib>

#include "host/win32/windows.h"

namespace host::win32_saver {

WindowPlan FullScreenPlan() {
  return {.style = WS_POPUP | WS_CLIPCHILDREN,
          .ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
          .hide_pointer = true,
          .ends_on_input = true};
}

WindowPlan PreviewPlan() {
  return {.style = WS_CHILD | WS_CLIPSIBLINGS, .ex_style = 0, .hide_pointer = false, .ends_on_input = false};
}

bool PointerWatch::MovedAway(int x, int y) {
  if (!start_) {
    start_ = Point{x, y};
    return false;
  }
  return std::abs(x - start_->x) > kPointerTolerance || std::abs(y - start_->y) > kPointerTolerance;
}

}  // namespace host::win32_saver
