// The host's numeric rules, which the rain field's arithmetic follows to the letter.
#pragma once

#include <cmath>
#include <cstdint>

namespace host {

// The largest whole number not above the value.
inline double Floor(double value) { return std::floor(value); }

// Conversion to a 16-bit signed integer: the nearest whole number, a half going to
// the even one (2.5 gives 2, 3.5 gives 4). Done by hand rather than through the
// floating-point environment's rounding mode, which other code could have changed.
// The value must lie within the 16-bit range.
inline std::int16_t ToInteger16(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  double nearest = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) {
    nearest = below + 1.0;
  }
  return static_cast<std::int16_t>(nearest);
}

}  // namespace host
