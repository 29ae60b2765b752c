// Which window system the program opens its window on. A Wayland desktop names
// its compositor in WAYLAND_DISPLAY, and most also run XWayland, so DISPLAY is
// set as well: the native backend is tried first there, and X11 is what is left
// when no compositor answers. ROSEFALL_BACKEND picks one outright.
#pragma once

#include <string>

namespace host::linux_start {

struct BackendPlan {
  bool try_wayland = false;  // connect to the compositor first
  bool fall_back = true;     // on X11 when that connection fails (or is not tried)
  std::string error;         // when not empty, the one line the program ends with instead
  friend bool operator==(const BackendPlan&, const BackendPlan&) = default;
};

// The plan for the variables' values (null when unset) and whether this build
// has the Wayland backend.
BackendPlan ChooseBackend(const char* override_name, const char* wayland_display, bool wayland_built);

}  // namespace host::linux_start
