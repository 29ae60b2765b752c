// The screen-saver hack's command line: which window it draws into. The daemon
// names its window in XSCREENSAVER_WINDOW and runs the hack with --root; a user
// may name one with -window-id, or let the hack open a window of its own. Kept
// free of any X library, so that every form can be checked without a display.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace host::saver {

// A window's resource id as the X protocol carries it.
using WindowId = unsigned long;

enum class Where {
  OwnWindow,    // a normal window of the hack's own, ended by the window manager's close
  GivenWindow,  // a window another program made: the daemon's, or a preview's
  Root,         // the screen's root window
};

struct Target {
  Where where = Where::OwnWindow;
  WindowId window = 0;  // the given window's id
  friend bool operator==(const Target&, const Target&) = default;
};

struct Arguments {
  Target target;
  bool help = false;  // print the usage and end
  std::string error;  // when not empty: the one line the hack ends with, status 1
};

// The usage that --help prints.
extern const std::string_view kUsage;

// A window id as the daemon writes it (0x hexadecimal) or in decimal; none for
// anything else, for zero and for a value beyond 32 bits.
std::optional<WindowId> ParseWindowId(std::string_view text);

// The arguments after the program's name, and XSCREENSAVER_WINDOW if it is set.
// -window-id names the window outright. The daemon's variable is the window
// meant by -root (the screen the daemon blanks stands in for the root), and the
// window used when no option is given; -window asks for a window of its own
// whatever the variable says. Each option may be written with one dash or two,
// and the last one given decides.
Arguments ParseArguments(std::span<const std::string_view> args, std::optional<std::string_view> xscreensaver_window);

}  // namespace host::saver
