/*
 * Turns the argument list into one of three results: filled Options, a wish for help, or the first
 * error found. ParseOptions looks for help in one pass, then walks the arguments in order and
 * hands each option with its value to Apply. Apply checks the text before storing it, so a field
 * holds either its default or a value within range. A repeated option overwrites the earlier
 * value.
 */
#include "tools/preview/options.h"

#include <charconv>
#include <cmath>

namespace preview {
namespace {

constexpr std::string_view kUsage =
    "Usage: rosefall-preview OUT.gif [--size WxH] [--seconds S] [--dpi D] [--seed N]\n"
    "Records the rosefall animation to an animated GIF that loops forever.\n"
    "\n"
    "  --size WxH     screen size in pixels (default 1280x720)\n"
    "  --seconds S    length of the recording (default 3)\n"
    "  --dpi D        logical dots per inch of the screen (default 96)\n"
    "  --seed N       seed of the rain, for a repeatable file (default: from the clock)\n"
    "  --help         show this and exit\n";

// The whole text must be the number: "12px" is not 12.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  // from_chars accepts no leading space or plus sign and stops at the first character that does
  // not fit; comparing stop with end rejects such leftovers.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<int> ParseSide(std::string_view text) {
  const std::optional<int> side = ParseNumber<int>(text);
  if (!side || *side < 1 || *side > kMaxSide) return std::nullopt;
  return side;
}

std::optional<double> ParseWithin(std::string_view text, double low, double high) {
  const std::optional<double> value = ParseNumber<double>(text);
  // Written so that a NaN fails too.
  if (!value || !(*value >= low && *value <= high)) return std::nullopt;
  return value;
}

UsageError Bad(std::string_view option, std::string_view value, std::string_view expected) {
  return {std::string(option) + ": expected " + std::string(expected) + ", got '" + std::string(value) + "'"};
}

// Applies one option's value; an error names the option and the value.
std::optional<UsageError> Apply(std::string_view option, std::string_view value, Options& options) {
  if (option == "--size") {
    // The first x splits the text: 1280x720 gives 1280 and 720, while 1x2x3 leaves 2x3 as the
    // height, which ParseSide refuses. Without an x both sides stay empty and end in the same
    // error.
    const std::size_t x = value.find('x');
    const auto width = x == std::string_view::npos ? std::nullopt : ParseSide(value.substr(0, x));
    const auto height = x == std::string_view::npos ? std::nullopt : ParseSide(value.substr(x + 1));
    if (!width || !height) return Bad(option, value, "WIDTHxHEIGHT, each 1 to 8192 pixels");
    options.width = *width;
    options.height = *height;
  } else if (option == "--seconds") {
    const auto seconds = ParseWithin(value, 0.0, kMaxSeconds);
    // ParseWithin includes its lower bound, so zero has to be turned away here.
    if (!seconds || *seconds <= 0.0) return Bad(option, value, "a number of seconds above 0, at most 600");
    options.seconds = *seconds;
  } else if (option == "--dpi") {
    const auto dpi = ParseWithin(value, kMinDpi, kMaxDpi);
    if (!dpi) return Bad(option, value, "a number from 1 to 1440");
    options.dpi = *dpi;
  } else {  // --seed
    // The unsigned type makes from_chars refuse a minus sign instead of wrapping it to a large
    // seed.
    const auto seed = ParseNumber<std::uint64_t>(value);
    if (!seed) return Bad(option, value, "a whole number from 0 to 18446744073709551615");
    options.seed = *seed;
  }
  return std::nullopt;
}

// Apply treats a name it does not recognise as --seed, so an option added here needs its own
// branch there.
bool TakesValue(std::string_view option) {
  return option == "--size" || option == "--seconds" || option == "--dpi" || option == "--seed";
}

}  // namespace

ParseResult ParseOptions(std::span<const std::string_view> args) {
  // This pass runs ahead of the other checks, so --help wins even after a faulty argument or in
  // the place of a value, as in --size --help.
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") return HelpWanted{};
  }
  Options options;
  bool have_out = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with("-")) {
      if (have_out) return UsageError{"unexpected argument '" + std::string(arg) + "': only one OUT.gif"};
      if (arg.empty()) return UsageError{"OUT.gif: the file name is empty"};
      options.out = std::string(arg);
      have_out = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view option = arg.substr(0, equals);
    if (!TakesValue(option)) return UsageError{"unknown option '" + std::string(arg) + "' (see --help)"};
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as it stands, dash or not: --dpi -5 reaches Apply with -5 and
      // fails there on its range. The increment keeps the value from being read again as an
      // argument.
      value = args[++i];
    } else {
      return UsageError{std::string(option) + ": missing its value"};
    }
    if (auto error = Apply(option, value, options)) return *error;
  }
  if (!have_out) return UsageError{"OUT.gif: missing the file to write (see --help)"};
  return options;
}

std::string_view Usage() { return kUsage; }

}  // namespace preview
