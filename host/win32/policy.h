// What the window description means on Windows: the styles, place and show
// command of the program's window and of its panels. Pure functions of the
// settings, so that a test reads them without a display.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/description.h"
#include "host/win32/windows.h"

namespace host::win32 {

// How the program's window is created and shown.
struct FormPlan {
  DWORD style = 0;
  DWORD ex_style = 0;
  // An owned window has no taskbar button, yet unlike a tool window it stays in
  // Alt+Tab; the owner itself is never shown.
  bool hidden_owner = false;
  // Placed over the whole primary monitor (not its work area) and kept there
  // when the displays change.
  bool covers_monitor = false;
  // The place it is created at; x is CW_USEDEFAULT where the system chooses.
  PixelRect place;
  int show_command = SW_SHOWNORMAL;
};

// The window's plan on a primary monitor of this rectangle, at this scale.
FormPlan PlanForm(const FormSettings& form, PixelRect monitor, double twips_per_pixel);

// A panel's window style: a child, visible, with a one-pixel border for FixedSingle.
DWORD PanelStyle(const PanelSettings& panel);

// The panels' indices in the order their windows are created.
std::vector<std::size_t> PanelOrder(std::span<const PanelSettings> panels);

}  // namespace host::win32
