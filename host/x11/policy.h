// How the window description's settings become the X window's: the window
// manager's states and decorations, the place, the size hints, the caption, the
// background and the panels' borders. Pure functions of the settings, the
// monitor and the scale, so that each setting's effect can be checked without a
// display.
#pragma once

#include <string_view>
#include <vector>

#include "host/common/raster.h"
#include "host/description.h"

namespace host::x11 {

// The _NET_WM_STATE atoms the window asks for when it is mapped.
struct NetState {
  bool fullscreen = false;
  bool skip_taskbar = false;
  bool skip_pager = false;
  friend bool operator==(const NetState&, const NetState&) = default;
};

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMotifHintsDecorations = 1L << 1;  // the flag: only the decorations are given
constexpr long kMotifDecorAll = 1L << 0;
constexpr long kMotifDecorBorder = 1L << 1;
constexpr long kMotifDecorTitle = 1L << 3;
constexpr long kMotifDecorMenu = 1L << 4;
constexpr long kMotifDecorMinimize = 1L << 5;

// The normal-size hints (WM_NORMAL_HINTS) as the program gives them.
struct SizeHints {
  bool program_position = false;  // PPosition: the window's place is the program's own
  bool fixed_size = false;        // PMinSize and PMaxSize, both the window's size
  friend bool operator==(const SizeHints&, const SizeHints&) = default;
};

struct WindowPolicy {
  NetState state;
  long decorations = 0;  // the Motif decorations word
  PixelRect geometry;    // where the window is created, in root pixels
  SizeHints hints;
  std::string_view caption;
  Colour background = 0;  // the description's BackColor, before resolving
};

// One panel as a child window: X draws a window's border outside its size, so
// the border is taken out of the panel's place.
struct PanelPolicy {
  PixelRect inner;  // the window's own place and size, inside its border
  unsigned border_width = 0;
  friend bool operator==(const PanelPolicy&, const PanelPolicy&) = default;
};

// The top-level window's policy for the description's form on the monitor.
WindowPolicy WindowPolicyFor(const FormSettings& form, PixelRect monitor, double twips_per_pixel);

// The panel at its pixel place with its settings' border. The panels are
// created in the description's order, each stacked above the ones before it.
PanelPolicy PanelPolicyFor(const PanelSettings& panel, PixelRect place);

}  // namespace host::x11
