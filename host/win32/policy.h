// What the window description means on Windows: the styles, place and show
// command of the program's window and of its panels. Pure functions of the
// settings, so that a test reads them without a display. The screen saver plans
// its window in these same terms.
#pragma once

#include "host/common/raster.h"
#include "host/description.h"
#include "host/win32/windows.h"

namespace host::win32 {

// What a window covers, and keeps covering when the displays change.
enum class Cover {
  Nothing,         // its own place
  PrimaryMonitor,  // the whole primary monitor, not only its work area
  VirtualScreen,   // every monitor
};

// How the window is created and shown.
struct FormPlan {
  DWORD style = 0;
  DWORD ex_style = 0;
  // An owned window has no taskbar button, yet unlike a tool window it stays in
  // Alt+Tab; the owner itself is never shown.
  bool hidden_owner = false;
  Cover cover = Cover::Nothing;
  // The place it is created at (in a parent's client pixels for a child); x is
  // CW_USEDEFAULT where the system chooses.
  PixelRect place;
  int show_command = SW_SHOWNORMAL;
  // Whether a panel takes the clicks over it, so that they never reach the
  // window; where it does not, every mouse message goes through to the window.
  bool panels_take_clicks = true;
  // Whether showing it also brings it to the foreground and gives it the keyboard
  // focus, where the system would not (a window manager that keeps the focus
  // from a new window).
  bool takes_foreground = false;
};

// The window's plan on a primary monitor of this rectangle, at this scale.
FormPlan PlanForm(const FormSettings& form, PixelRect monitor, double twips_per_pixel);

// A panel's window style: a child, visible, with a one-pixel border for FixedSingle.
DWORD PanelStyle(const PanelSettings& panel);

}  // namespace host::win32
