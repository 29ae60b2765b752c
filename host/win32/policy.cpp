#include "host/win32/policy.h"

#include "host/common/panels.h"

namespace host::win32 {
namespace {

// Every style keeps the panels out of the window's own painting.
constexpr DWORD kNoBorder = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kFixedSingle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kSizable = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

DWORD FormStyle(BorderStyle border) {
  switch (border) {
    case BorderStyle::None:
      return kNoBorder;
    case BorderStyle::FixedSingle:
      return kFixedSingle;
    case BorderStyle::Sizable:
      break;
  }
  return kSizable;
}

// Where the window goes when it is not maximized: its restored size, at the
// place its start-up position names on the primary monitor.
PixelRect RestoredPlace(const FormSettings& form, PixelRect monitor, double twips_per_pixel) {
  PixelRect place = ToPixels(form.restored, twips_per_pixel);
  switch (form.start_up_position) {
    case StartUpPosition::Manual:
      place.x += monitor.x;
      place.y += monitor.y;
      break;
    case StartUpPosition::CenterOwner:  // the window has no owner form: the screen
    case StartUpPosition::CenterScreen:
      place.x = monitor.x + (monitor.width - place.width) / 2;
      place.y = monitor.y + (monitor.height - place.height) / 2;
      break;
    case StartUpPosition::WindowsDefault:
      // The system cascades overlapped windows from here; a popup gets 0, 0.
      place.x = CW_USEDEFAULT;
      place.y = 0;
      break;
  }
  return place;
}

}  // namespace

FormPlan PlanForm(const FormSettings& form, PixelRect monitor, double twips_per_pixel) {
  FormPlan plan;
  plan.style = FormStyle(form.border_style);
  plan.ex_style = form.show_in_taskbar ? WS_EX_APPWINDOW : 0;
  plan.hidden_owner = !form.show_in_taskbar;
  plan.place = RestoredPlace(form, monitor, twips_per_pixel);
  switch (form.window_state) {
    case WindowState::Normal:
      plan.show_command = SW_SHOWNORMAL;
      break;
    case WindowState::Minimized:
      plan.show_command = SW_SHOWMINIMIZED;
      break;
    case WindowState::Maximized:
      if (form.border_style == BorderStyle::None) {
        // Maximizing would give the window the work area only and leave the
        // taskbar uncovered: a window without a border covers the whole monitor.
        plan.cover = Cover::PrimaryMonitor;
        plan.place = monitor;
        plan.show_command = SW_SHOW;
      } else {
        plan.show_command = SW_SHOWMAXIMIZED;
      }
      break;
  }
  return plan;
}

DWORD PanelStyle(const PanelSettings& panel) {
  constexpr DWORD kPanel = WS_CHILD | WS_VISIBLE;
  return panel.border_style == BorderStyle::None ? kPanel : kPanel | WS_BORDER;
}

}  // namespace host::win32
