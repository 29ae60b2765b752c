// What the system asks of a screen saver, read from its command line. Windows
// starts a .scr program with one of a few switches, each in more than one
// spelling: "/s", "/S" or "-s" to run full screen; "/p 1234" or "/p:1234" to draw
// a preview inside the window numbered 1234; "/c", "/c:1234" or nothing at all to
// show its settings; "/a" to change a password, which only old systems ask.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host::win32_saver {

enum class SaverMode {
  Screen,    // /s: the whole virtual screen until the user moves
  Preview,   // /p HWND: inside the settings dialog's little monitor
  Settings,  // /c or nothing: the settings, which this saver has none of
  Password,  // /a: refused, since the saver keeps no password
  Invalid,   // anything else: the problem tells the user what
};

struct SaverCommand {
  SaverMode mode = SaverMode::Invalid;
  // The window a preview draws in, or the one a settings box belongs to; 0 for none.
  std::uint64_t window = 0;
  // For Invalid: one line for the user, naming the argument at fault.
  std::wstring problem;

  friend bool operator==(const SaverCommand&, const SaverCommand&) = default;
};

// Reads the arguments after the program's own name. Switch letters are read in
// either case, after "/" or "-"; a window number is decimal and not 0.
SaverCommand ParseSaverArguments(std::span<const std::wstring_view> arguments);

}  // namespace host::win32_saver
