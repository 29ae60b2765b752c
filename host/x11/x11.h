// The X11 backend: the program's window on an X server, run until the program ends.
#pragma once

#include "host/host.h"

namespace host::x11 {

// Shows the project's window and delivers its events; returns the exit status.
int Run(const Project& project);

}  // namespace host::x11
