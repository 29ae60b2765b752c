#include "host/numeric.h"
#include "rain/drops.h"

namespace rain {
namespace {

// The radius is a draw scaled by this single-precision factor and rounded to the
// nearest whole number, ties to even: 0 to 16 twips.
constexpr float kRadiusFactor = 16.0F;

// A drop's step is floor(500 - floor(499 * f)). The factor f is meant to vary the
// speed from 500 twips a tick (f = 0) down to 2 (f just below 1), but nothing ever
// supplies it: it is a working value that is never assigned and so counts as 0.
// Every drop therefore falls the same 500 twips a tick, and seeding takes no draw
// for the step. Kept as the formula so that giving drops their own speeds is a
// matter of supplying f.
constexpr double kStepFactor = 0.0;

std::int16_t FallStep() { return host::ToInteger16(host::Floor(500.0 - host::Floor(499.0 * kStepFactor))); }

// A draw scaled to a size, formed exactly in double precision and only then
// rounded down, so the result lies in 0 to size - 1 and is never size itself.
float Spread(float draw, float size) {
  return static_cast<float>(host::Floor(static_cast<double>(draw) * static_cast<double>(size)));
}

}  // namespace

void SeedDrops(DropTables& tables, host::Window& form1, host::Random& random) {
  const std::int16_t step = FallStep();  // the same for every drop, as said above
  random.Reseed();
  for (int i = 1; i <= SeededDrops; ++i) {
    // Each size is read right after the draw it scales.
    const float r1 = random.Draw();
    const float x = Spread(r1, form1.Width());
    const float r2 = random.Draw();
    const float y = Spread(r2, form1.Height());
    const float s = random.Draw() * kRadiusFactor;
    const std::int16_t radius = host::ToInteger16(s);

    const auto at = static_cast<std::size_t>(i);
    tables.DropX[at] = x;
    tables.DropY[at] = y;
    tables.DropStep[at] = step;
    tables.DropSize[at] = radius;
  }
}

}  // namespace rain
