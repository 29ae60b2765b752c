#include "host/win32_saver/policy.h"

#include <cstdlib>

#include "host/win32/windows.h"

namespace host::win32_saver {

// No tool window: one has no taskbar button, but a window manager may keep the
// focus from it (openbox does, under Wine), and the keys would not come. The
// hidden owner keeps the button away, as it does for the program.
WindowPlan FullScreenPlan(PixelRect virtual_screen) {
  win32::FormPlan form;
  form.style = WS_POPUP | WS_CLIPCHILDREN;
  form.ex_style = WS_EX_TOPMOST;
  form.hidden_owner = true;
  form.cover = win32::Cover::VirtualScreen;
  form.place = virtual_screen;
  form.show_command = SW_SHOW;
  form.panels_take_clicks = false;  // a click on a picture ends the run too
  form.takes_foreground = true;
  return {.form = form, .hide_pointer = true, .ends_on_input = true};
}

WindowPlan PreviewPlan(PixelRect parent_client) {
  win32::FormPlan form;
  form.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  form.place = parent_client;
  form.show_command = SW_SHOWNA;
  form.panels_take_clicks = false;
  return {.form = form, .hide_pointer = false, .ends_on_input = false};
}

bool PointerWatch::MovedAway(int x, int y) {
  if (!start_) {
    start_ = Point{x, y};
    return false;
  }
  return std::abs(x - start_->x) > kPointerTolerance || std::abs(y - start_->y) > kPointerTolerance;
}

}  // namespace host::win32_saver
