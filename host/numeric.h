// The host's numeric rules, which the rain field's arithmetic follows to the letter.
#pragma once

#include <cmath>
#include <cstdint>

namespace host {

// The largest whole number not above the value. Done through a truncating
// conversion, which baseline x86-64 does in one instruction where std::floor takes
// a dozen; from 2^52 up every double is whole already.
inline double Floor(double value) {
  if (!(std::fabs(value) < 4503599627370496.0)) return value;
  const auto truncated = static_cast<double>(static_cast<std::int64_t>(value));
  return truncated > value ? truncated - 1.0 : truncated;
}

// Conversion to a 16-bit signed integer: the nearest whole number, a half going to
// the even one (2.5 gives 2, 3.5 gives 4). Done by hand rather than through the
// floating-point environment's rounding mode, which other code could have changed.
// The value must lie within the 16-bit range.
inline std::int16_t ToInteger16(double value) {
  const double below = Floor(value);
  const double fraction = value - below;
  double nearest = below;
  const bool below_is_odd = Floor(below * 0.5) * 2.0 != below;
  if (fraction > 0.5 || (fraction == 0.5 && below_is_odd)) {
    nearest = below + 1.0;
  }
  return static_cast<std::int16_t>(nearest);
}

}  // namespace host
