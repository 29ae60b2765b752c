#include "host/numeric.h"
#include "rain/drops.h"

namespace rain {
namespace {

// One drop, completely: erase where it was last drawn, fall, wrap, draw. The
// BackColor and the height are read anew for every drop, so a change of either
// applies from the next drop handled.
void MoveDrop(DropTables& tables, std::size_t i, RainWindows windows, host::Random& random) {
  const auto radius = static_cast<float>(tables.DropSize[i]);
  const host::Colour back = windows.self.BackColor();
  windows.self.Circle(tables.DropX[i], tables.DropY[i], radius, back);

  // Whole numbers, so the sum is exact in double and stays exact in the table
  // while it is below 2^24 twips, far beyond any screen.
  tables.DropY[i] = static_cast<float>(static_cast<double>(tables.DropY[i]) + tables.DropStep[i]);
  if (tables.DropY[i] >= windows.form1.Height()) {
    // Back to the very top; the overshoot is not carried over.
    tables.DropY[i] = 0.0F;
    const float r = random.Draw();
    const float width = windows.form1.Width();
    tables.DropX[i] = static_cast<float>(host::Floor(static_cast<double>(r) * static_cast<double>(width)));
  }

  windows.self.Circle(tables.DropX[i], tables.DropY[i], radius);
}

}  // namespace

void RainTick(DropTables& tables, RainWindows windows, host::Random& random) {
  for (int i = 1; i <= AnimatedDrops; ++i) MoveDrop(tables, static_cast<std::size_t>(i), windows, random);
}

}  // namespace rain
