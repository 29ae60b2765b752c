/*
 * Turns the hack's command line and the daemon's variable into one target window, or into a help
 * request or an error line. Parsing runs in two stages: a loop checks every option and remembers
 * the last one, then the remembered choice is resolved, and only there is the daemon's variable
 * consulted. The first bad argument or help request ends the loop at once, so whichever comes
 * first decides.
 */
#include "host/x11saver/arguments.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace host::saver {
namespace {

constexpr std::string_view kProgram = "rosefall-saver";
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;

enum class Option { Root, Window, WindowId, Help, Unknown };

// One dash or two, as X programs and the daemon's own settings write them.
std::string_view WithoutDashes(std::string_view arg) {
  // Two dashes are tested first, since "--root" also starts with one. A word without a dash gives
  // an empty name, which no option matches, so it is refused as unknown.
  if (arg.starts_with("--")) return arg.substr(2);
  if (arg.starts_with("-")) return arg.substr(1);
  return {};
}

Option OptionNamed(std::string_view name) {
  if (name == "root") return Option::Root;
  if (name == "window") return Option::Window;
  if (name == "window-id") return Option::WindowId;
  if (name == "help" || name == "h") return Option::Help;
  return Option::Unknown;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

Arguments Failure(std::string line) {
  Arguments failed;
  failed.error = std::string(kProgram) + ": " + std::move(line);
  return failed;
}

// What -root and no option at all mean: the daemon's window when it names one.
std::optional<Target> DaemonWindow(std::optional<std::string_view> variable, std::string& error) {
  // An empty variable counts as unset: no window and no error. A malformed one also gives none,
  // but fills the error, which is how the caller tells them apart.
  if (!variable || variable->empty()) return std::nullopt;
  const std::optional<WindowId> id = ParseWindowId(*variable);
  if (!id) {
    error = "XSCREENSAVER_WINDOW is not a window id: " + Quoted(*variable);
    return std::nullopt;
  }
  return Target{Where::GivenWindow, *id};
}

}  // namespace

const std::string_view kUsage =
    "usage: rosefall-saver [-root | -window | -window-id ID]\n"
    "Draws rosefall's scene as a screen-saver hack: into the window named by\n"
    "XSCREENSAVER_WINDOW or -window-id (hexadecimal 0x... or decimal), on the root\n"
    "window with -root, or else in an 800x600 window of its own.\n";

std::optional<WindowId> ParseWindowId(std::string_view text) {
  int base = kDecimalBase;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = kHexBase;
  }
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value, base);
  // The whole text must be digits: "12z" stops early, a bare "0x" is left empty, and a number
  // beyond 64 bits fails in from_chars.
  if (text.empty() || failure != std::errc{} || stop != end) return std::nullopt;
  // WindowId may be wider than the 32 bits of an X id, so 0x100000000 is refused here rather than
  // cut to 0 by a later cast.
  if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<WindowId>(value);
}

Arguments ParseArguments(std::span<const std::string_view> args, std::optional<std::string_view> xscreensaver_window) {
  std::optional<Option> chosen;
  WindowId named = 0;
  for (std::size_t at = 0; at < args.size(); ++at) {
    std::string_view name = WithoutDashes(args[at]);
    std::optional<std::string_view> value;
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const Option option = OptionNamed(name);
    if (option == Option::Unknown) return Failure("unknown argument " + Quoted(args[at]) + " (see --help)");
    if (option == Option::Help) {
      Arguments help;
      help.help = true;
      return help;
    }
    if (option == Option::WindowId && !value) {
      if (at + 1 == args.size()) return Failure(std::string(args[at]) + " needs a window id");
      // Takes the next argument whatever it looks like, so "-window-id -root" fails as a bad id.
      value = args[++at];
    } else if (option != Option::WindowId && value) {
      return Failure(std::string(args[at]) + " takes no value");
    }
    if (option == Option::WindowId) {
      const std::optional<WindowId> id = ParseWindowId(*value);
      if (!id) return Failure("not a window id: " + Quoted(*value));
      named = *id;
    }
    chosen = option;
  }

  Arguments parsed;
  if (chosen == Option::WindowId) {
    parsed.target = {Where::GivenWindow, named};
    return parsed;
  }
  // Returns before the variable is read, so a malformed one cannot make -window fail.
  if (chosen == Option::Window) return parsed;
  std::string error;
  const std::optional<Target> daemon = DaemonWindow(xscreensaver_window, error);
  if (!error.empty()) return Failure(std::move(error));
  if (daemon) {
    parsed.target = *daemon;
  } else if (chosen == Option::Root) {
    // With neither an option nor a variable, the default target stands: a window of the hack's
    // own.
    parsed.target = {Where::Root, 0};
  }
  return parsed;
}

}  // namespace host::saver
