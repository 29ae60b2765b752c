// The screen-saver hack's start: its own entry point's way into the session,
// beside host::Start of the program, which takes no arguments.
#pragma once

#include <span>

#include "host/host.h"

namespace host::saver {

// Reads the arguments (those after the program's name) and the daemon's
// XSCREENSAVER_WINDOW, draws the project's window into the window they name
// until the daemon stops the hack, and ends the process with its status.
[[noreturn]] void Start(const Project& project, std::span<char* const> args);

}  // namespace host::saver
