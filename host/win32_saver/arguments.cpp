/*
 * Reads the first argument as a switch, finds the number that belongs to it, and only then judges
 * the letter, any leftover arguments and the number, in that order. The first check that fails
 * decides which message the user gets. Each failure comes back as an Invalid command carrying its
 * text, so nothing is thrown or shown here. The helpers return nullopt for text they can't read,
 * and ParseSaverArguments turns that into the message.
 */
#include "host/win32_saver/arguments.h"

#include <limits>
#include <optional>

namespace host::win32_saver {
namespace {

constexpr std::wstring_view kProgram = L"rosefall.scr: ";
constexpr std::uint64_t kLargestWindow = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kDecimal = 10;

// A switch: its letter in lower case, and whatever follows the letter in the same
// argument (":1234" or "1234" when the number is joined to it).
struct Switch {
  wchar_t letter = 0;
  std::wstring_view rest;
};

std::optional<Switch> ReadSwitch(std::wstring_view argument) {
  if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-')) return std::nullopt;
  wchar_t letter = argument[1];
  // Only A to Z are folded, so the result does not depend on the locale, and any other character
  // stays as typed and is refused later as an unknown switch.
  if (letter >= L'A' && letter <= L'Z') letter = static_cast<wchar_t>(letter - L'A' + L'a');
  return Switch{letter, argument.substr(2)};
}

std::optional<std::uint64_t> ReadWindowNumber(std::wstring_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - L'0');
    // Tests before multiplying, since an unsigned overflow would wrap silently to a wrong window.
    // With value 1844674407370955161, a digit of 5 still fits and gives exactly the largest
    // number, while a digit of 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (kLargestWindow - digit) / kDecimal) return std::nullopt;
    value = value * kDecimal + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

SaverCommand Problem(std::wstring_view what) {
  return {.mode = SaverMode::Invalid, .window = 0, .problem = std::wstring(kProgram) + std::wstring(what)};
}

SaverCommand Quoted(std::wstring_view before, std::wstring_view argument) {
  return Problem(std::wstring(before) + L"\"" + std::wstring(argument) + L"\"");
}

}  // namespace

SaverCommand ParseSaverArguments(std::span<const std::wstring_view> arguments) {
  if (arguments.empty()) return {.mode = SaverMode::Settings, .window = 0, .problem = {}};
  const std::optional<Switch> given = ReadSwitch(arguments[0]);
  if (!given) return Quoted(L"unknown argument ", arguments[0]);

  // The window number: joined to the switch after a colon or directly, or the
  // next argument.
  std::size_t used = 1;
  std::optional<std::wstring_view> number;
  if (given->rest.starts_with(L':')) {
    number = given->rest.substr(1);
  } else if (!given->rest.empty()) {
    number = given->rest;
  } else if (arguments.size() > 1 && given->letter != L's') {
    // "/s" never takes the next argument: "/s 5" is reported as an unexpected "5", while the
    // joined "/s5" is reported whole as unknown.
    number = arguments[1];
    used = 2;
  }
  // The next argument is not tried instead: used stays 1, so "/p: 1234" ends with "1234" as
  // unexpected.
  if (number && number->empty()) number.reset();  // "/p:" names no window
  // An old system's password request is refused whatever comes with it.
  if (given->letter == L'a') return {.mode = SaverMode::Password, .window = 0, .problem = {}};
  if (given->letter != L's' && given->letter != L'p' && given->letter != L'c') {
    return Quoted(L"unknown argument ", arguments[0]);
  }
  if (arguments.size() > used) return Quoted(L"unexpected argument ", arguments[used]);

  if (given->letter == L's') {
    if (number) return Quoted(L"unknown argument ", arguments[0]);
    return {.mode = SaverMode::Screen, .window = 0, .problem = {}};
  }
  const std::optional<std::uint64_t> window = number ? ReadWindowNumber(*number) : std::nullopt;
  // A number that is given must be valid even where it is optional: "/c" alone gives window 0, but
  // "/c:0" is Invalid.
  if (number && !window) return Quoted(L"not a window number: ", *number);
  if (given->letter == L'c') return {.mode = SaverMode::Settings, .window = window.value_or(0), .problem = {}};
  if (!window) return Problem(L"/p needs the number of the window to draw the preview in");
  return {.mode = SaverMode::Preview, .window = *window, .problem = {}};
}

}  // namespace host::win32_saver
