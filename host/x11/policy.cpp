#include "host/x11/policy.h"

#include "host/common/panels.h"

namespace host::x11 {
namespace {

constexpr unsigned kPanelBorder = 1;  // a fixed single line

long Decorations(BorderStyle style) {
  switch (style) {
    case BorderStyle::None:
      return 0;
    case BorderStyle::FixedSingle:  // a frame and a caption bar, but no handles to resize it by
      return kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu | kMotifDecorMinimize;
    case BorderStyle::Sizable:
      break;
  }
  return kMotifDecorAll;
}

// The restored place is relative to the monitor's corner; the window manager
// chooses the place itself unless the start-up position is the program's own.
PixelRect RestoredGeometry(const FormSettings& form, PixelRect monitor, double twips_per_pixel) {
  const PixelRect restored = ToPixels(form.restored, twips_per_pixel);
  PixelRect geometry{monitor.x, monitor.y, std::max(restored.width, 1), std::max(restored.height, 1)};
  if (form.start_up_position == StartUpPosition::Manual) {
    geometry.x += restored.x;
    geometry.y += restored.y;
  }
  return geometry;
}

}  // namespace

WindowPolicy WindowPolicyFor(const FormSettings& form, PixelRect monitor, double twips_per_pixel) {
  const bool maximized = form.window_state == WindowState::Maximized;
  WindowPolicy policy;
  policy.state = {.fullscreen = maximized, .skip_taskbar = !form.show_in_taskbar, .skip_pager = !form.show_in_taskbar};
  policy.decorations = Decorations(form.border_style);
  policy.geometry = maximized ? monitor : RestoredGeometry(form, monitor, twips_per_pixel);
  // A maximized window's place is the monitor's, so that a window manager
  // without full-screen support still puts it over the monitor.
  policy.hints = {.program_position = maximized || form.start_up_position == StartUpPosition::Manual,
                  .fixed_size = !maximized && form.border_style != BorderStyle::Sizable};
  policy.caption = form.caption;
  policy.background = form.back_color;
  return policy;
}

PanelPolicy PanelPolicyFor(const PanelSettings& panel, PixelRect place) {
  const unsigned border = panel.border_style == BorderStyle::None ? 0 : kPanelBorder;
  const int twice = 2 * static_cast<int>(border);
  return {{place.x, place.y, place.width - twice, place.height - twice}, border};
}

}  // namespace host::x11
