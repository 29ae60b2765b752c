#include "host/x11/resources.h"

#include <xcb/xcb_xrm.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/common/panels.h"

namespace host::x11 {
namespace {

struct DatabaseFree {
  void operator()(xcb_xrm_database_t* database) const { xcb_xrm_database_free(database); }
};

// Xft's own lookup: name Xft.dpi, class Xft.Dpi, so "*dpi" and the like match too.
std::optional<std::string> XftDpiValue(const char* resources) {
  const std::unique_ptr<xcb_xrm_database_t, DatabaseFree> database(xcb_xrm_database_from_string(resources));
  if (!database) return std::nullopt;
  char* value = nullptr;
  const int found = xcb_xrm_resource_get_string(database.get(), "Xft.dpi", "Xft.Dpi", &value);
  const std::unique_ptr<char, decltype(&std::free)> owned(value, &std::free);
  if (found < 0 || value == nullptr) return std::nullopt;
  return std::string(value);
}

// The finest desktops scale by four or five (384 to 480 dpi). A setting far past
// any display is taken as no setting: followed, it would make each drop millions
// of pixels wide and the panels larger than the server can address.
constexpr double kHighestDpi = 960.0;

// The value read whole as a positive number; anything else is no setting.
std::optional<double> PositiveNumber(const std::string& text) {
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(number) || number <= 0.0 || number > kHighestDpi) return std::nullopt;
  return number;
}

// A channel of 8 bits scaled to the bits of a mask, to the nearest level, so
// that full intensity stays full at any depth (255 is 1023 in 10 bits).
unsigned long Channel(unsigned value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long top = mask >> shift;  // the channel's largest level
  const unsigned long scaled = (static_cast<unsigned long>(value) * top + 127) / 255;
  return (scaled << shift) & mask;
}

}  // namespace

std::optional<double> DpiFromResources(const char* resources) {
  if (resources == nullptr) return std::nullopt;
  const std::optional<std::string> value = XftDpiValue(resources);
  return value ? PositiveNumber(*value) : std::nullopt;
}

double TwipsPerPixelFromResources(const char* resources) {
  return TwipsPerPixelForDpi(DpiFromResources(resources).value_or(kDefaultDpi));
}

Colour SystemColour(int index) {
  constexpr Colour kMenuText = 0x000000;
  constexpr Colour kOther = 0x000000;
  return index == kSystemColourMenuText ? kMenuText : kOther;
}

unsigned long ToPixel(Colour colour, const PixelFormat& format) {
  const unsigned red = colour & 0xFFU;
  const unsigned green = (colour >> 8U) & 0xFFU;
  const unsigned blue = (colour >> 16U) & 0xFFU;
  return Channel(red, format.red_mask) | Channel(green, format.green_mask) | Channel(blue, format.blue_mask);
}

}  // namespace host::x11
