// rosefall.scr: the scene as a Windows screen saver, a program of its own beside
// rosefall.exe. The system starts it with a switch saying what it wants (see
// arguments.h); the saver runs the same scene as the program, on the Windows
// backend's window, sink and loop, with a plan of its own.
#pragma once

#include "host/host.h"
#include "host/win32_saver/arguments.h"

namespace host::win32_saver {

// Does what the command asks and returns the exit status: 0 when the user ended
// the run or the preview's parent went, 1 on a bad command line (told in a
// message box) or a refused password request. A test runs a preview this way in
// a window of its own process.
int Run(const Project& project, const SaverCommand& command);

// Runs what the command line asks, and ends the process with its status.
[[noreturn]] void Start(const Project& project);

}  // namespace host::win32_saver
