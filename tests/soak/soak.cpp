// A long run of the real scene on the in-memory host: after every tick the drop
// tables must still describe a sane rain, and resident memory must stay flat.
//
// usage: soak TICKS
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "host/offscreen/offscreen.h"
#include "scene/description.h"
#include "scene/form1.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kTwipsPerPixel = 15.0;
constexpr long kAllowedGrowthKb = 100;

// Resident set size in KB, or -1 where the system does not say.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return -1;
  return resident * 4;
}

// What every tick must leave true; returns a description of the first breach.
std::string Breach(const rain::DropTables& t, const rain::DropTables& seeded) {
  const float width = kWidth * kTwipsPerPixel;
  const float height = kHeight * kTwipsPerPixel;
  for (std::size_t i = 1; i <= rain::AnimatedDrops; ++i) {
    if (!(t.DropX[i] >= 0 && t.DropX[i] < width)) return "DropX(" + std::to_string(i) + ") left the window";
    if (!(t.DropY[i] >= 0 && t.DropY[i] < height)) return "DropY(" + std::to_string(i) + ") left the window";
    if (t.DropSize[i] < 0 || t.DropSize[i] > 16) return "DropSize(" + std::to_string(i) + ") out of 0 to 16";
    if (t.DropStep[i] != seeded.DropStep[i]) return "DropStep(" + std::to_string(i) + ") changed";
  }
  for (std::size_t i = rain::AnimatedDrops + 1; i < rain::kTableSize; ++i) {
    if (t.DropX[i] != seeded.DropX[i] || t.DropY[i] != seeded.DropY[i]) return "drop " + std::to_string(i) + " moved";
  }
  if (t.DropX[0] != 0 || t.DropY[0] != 0 || t.DropStep[0] != 0 || t.DropSize[0] != 0) return "entry 0 was written";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const long long ticks = argc > 1 ? std::atoll(argv[1]) : 0;
  if (ticks <= 0) {
    std::fputs("usage: soak TICKS\n", stderr);
    return 2;
  }
  const host::Project project = scene::RosefallProject();
  host::offscreen::OffscreenHost screen(
      project, {.width = kWidth, .height = kHeight, .twips_per_pixel = kTwipsPerPixel, .record = false});
  screen.Start();
  auto& form = dynamic_cast<scene::Form1&>(screen.form());
  const rain::DropTables seeded = form.tables();

  long settled_kb = -1;
  for (long long tick = 1; tick <= ticks; ++tick) {
    screen.RunTicks(1);
    if (const std::string breach = Breach(form.tables(), seeded); !breach.empty() || !screen.running()) {
      std::fprintf(stderr, "soak: after tick %lld: %s\n", tick, screen.running() ? breach.c_str() : "stopped");
      return 1;
    }
    if (tick == ticks / 10) settled_kb = ResidentKb();
  }
  const long final_kb = ResidentKb();
  std::printf("soak: %lld ticks, invariants held; resident %ld KB after the first tenth, %ld KB at the end\n", ticks,
              settled_kb, final_kb);
  if (settled_kb >= 0 && final_kb - settled_kb > kAllowedGrowthKb) {
    std::fprintf(stderr, "soak: resident memory grew by %ld KB\n", final_kb - settled_kb);
    return 1;
  }
  return 0;
}
