// The window description: the settings from which the host builds the program's
// window, its picture panels and its timer. Plain data; what it does not set keeps
// the host's default.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/host.h"

namespace host {

// A place and size in twips.
struct TwipsRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

enum class WindowState : std::int32_t { Normal = 0, Minimized = 1, Maximized = 2 };
enum class BorderStyle : std::int32_t { None = 0, FixedSingle = 1, Sizable = 2 };
enum class StartUpPosition : std::int32_t { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

// The form's settings. Each backend builds its window from them through its
// window policy: the caption, the border and caption bar, maximized over the
// monitor or at the restored place, the taskbar button, the place chosen by the
// system or given; the session takes BackColor and ForeColor for the surface and
// the pen.
struct FormSettings {
  std::string_view caption;
  Colour back_color = 0;
  Colour fore_color = 0;
  // The colour circles would be filled with. Circles are outlines with a
  // transparent fill, the host's only fill style, so it shows nowhere; it is
  // kept as one of the form's stated settings.
  Colour fill_color = 0;
  WindowState window_state = WindowState::Normal;
  BorderStyle border_style = BorderStyle::Sizable;
  TwipsRect restored;  // place and size when not maximized
  bool show_in_taskbar = true;
  StartUpPosition start_up_position = StartUpPosition::WindowsDefault;
};

// A child panel that shows one still image, drawn 1:1 from its top-left corner.
struct PanelSettings {
  std::string_view name;
  Colour back_color = 0;
  BorderStyle border_style = BorderStyle::None;
  TwipsRect place;
  // The panel's place in the keyboard order. No key is handled anywhere, so the
  // order has no visible effect; it is kept as one of the panel's stated settings.
  std::int32_t tab_index = 0;
  std::span<const unsigned char> picture;  // a complete GIF file
};

struct TimerSettings {
  std::string_view name;
  std::int32_t interval_ms = 0;
  bool enabled = true;
};

struct WindowDescription {
  FormSettings form;
  std::span<const PanelSettings> panels;  // in creation order
  TimerSettings timer;
};

}  // namespace host
