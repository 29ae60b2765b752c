// The Wayland backend's start: the program's window on the compositor the
// connection reached.
#pragma once

#include <memory>

#include "host/host.h"
#include "host/wayland/display.h"

namespace host::wayland {

// Shows the window and runs the loop; the process ends here, with the session's
// status, or 1 and one line when the connection fails.
[[noreturn]] void Start(const Project& project, std::unique_ptr<Display> display);

}  // namespace host::wayland
