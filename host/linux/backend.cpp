/*
 * Decides from the override and the compositor's name which window system to try, leaving the
 * environment to the caller so that a plan depends on its arguments alone.
 */
#include "host/linux/backend.h"

#include <string_view>

namespace host::linux_start {

BackendPlan ChooseBackend(const char* override_name, const char* wayland_display, bool wayland_built) {
  const std::string_view chosen = override_name != nullptr ? override_name : "";
  if (chosen == "x11") return {.try_wayland = false, .fall_back = true, .error = {}};
  if (chosen == "wayland") {
    if (!wayland_built) return {.error = "rosefall: ROSEFALL_BACKEND=wayland, but this build has no Wayland backend"};
    // With no fallback, a failed connection ends the program instead of opening the window on X11.
    return {.try_wayland = true, .fall_back = false, .error = {}};
  }
  if (!chosen.empty())
    return {.error = "rosefall: ROSEFALL_BACKEND must be x11 or wayland, not \"" + std::string(chosen) + "\""};
  const bool named = wayland_display != nullptr && *wayland_display != '\0';
  return {.try_wayland = named && wayland_built, .fall_back = true, .error = {}};
}

}  // namespace host::linux_start
