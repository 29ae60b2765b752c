/*
 * Turns form settings, configured sizes and output modes into plain values for the window, keeping
 * no state between calls.
 */
#include "host/wayland/policy.h"

#include <algorithm>

#include "host/common/panels.h"

namespace host::wayland {
namespace {

constexpr double kTwipsPerLogicalPixel = 15.0;  // 96 logical pixels to the inch

}  // namespace

// The title only views the caption's text, which must outlive the policy.
ToplevelPolicy ToplevelPolicyFor(const FormSettings& form) {
  const PixelRect restored = ToPixels(form.restored, kTwipsPerLogicalPixel);
  return {.title = form.caption,
          .fullscreen = form.window_state == WindowState::Maximized,
          .restored = {std::max(restored.width, 1), std::max(restored.height, 1)}};
}

double TwipsPerPixelForScale(int scale) { return kTwipsPerLogicalPixel / std::max(scale, 1); }

// Width and height are filled in separately: a configure of 800x0 with a restored 640x480 gives
// 800x480, or 800x1080 when full screen on a 1920x1080 output.
Size LogicalSizeFor(Size configured, const ToplevelPolicy& policy, Size output) {
  Size size = configured;
  const Size chosen = policy.fullscreen && output.width > 0 && output.height > 0 ? output : policy.restored;
  if (size.width <= 0) size.width = chosen.width;
  if (size.height <= 0) size.height = chosen.height;
  return {std::max(size.width, 1), std::max(size.height, 1)};
}

Size OutputLogicalSize(Size mode, int scale) {
  const int by = std::max(scale, 1);
  return {mode.width / by, mode.height / by};
}

}  // namespace host::wayland
