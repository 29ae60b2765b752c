// The X11 backend's start: the program's window on the display DISPLAY names.
#pragma once

#include "host/host.h"

namespace host::x11 {

// Opens the display, shows the window and runs the loop; the process ends here,
// with the session's status, or 1 and one line when the display cannot be opened.
[[noreturn]] void Start(const Project& project);

}  // namespace host::x11
