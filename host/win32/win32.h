// The Windows backend: the program's window as a native Win32 window drawn with GDI.
#pragma once

#include "host/host.h"

namespace host::win32 {

// Builds the window, shows it and delivers events until the program ends; returns
// the process's exit status.
int Run(const Project& project);

}  // namespace host::win32
