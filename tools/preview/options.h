// The recorder's command line: rosefall-preview OUT.gif [--size WxH] [--seconds S]
// [--dpi D] [--seed N]. Parsing only; nothing here touches a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace preview {

constexpr int kMaxSide = 8192;  // pixels; a bigger screen is not a preview
constexpr double kMaxSeconds = 600.0;
constexpr double kMinDpi = 1.0;
constexpr double kMaxDpi = 1440.0;  // one twip per pixel

struct Options {
  std::string out;
  int width = 1280;
  int height = 720;
  double seconds = 3.0;
  double dpi = 96.0;
  std::optional<std::uint64_t> seed;  // none: taken from the clock
};

struct HelpWanted {};

// One line, without the program's name, naming the argument at fault.
struct UsageError {
  std::string message;
};

using ParseResult = std::variant<Options, HelpWanted, UsageError>;

// The arguments after the program's name. Options take their value as the next
// argument or after '='.
ParseResult ParseOptions(std::span<const std::string_view> args);

std::string_view Usage();

}  // namespace preview
