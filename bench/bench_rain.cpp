// The cost of the rain field's routines on a full-HD in-memory surface: one tick
// (50 drops erased, moved and drawn, 100 circles through the host) and one seeding
// (500 drops, 1500 draws).
#include <benchmark/benchmark.h>

#include <memory>

#include "host/offscreen/offscreen.h"
#include "scene/description.h"

namespace {

// The scene started on a 1920x1080 screen at 96 dpi, keeping no record of calls.
std::unique_ptr<host::offscreen::OffscreenHost> StartedScreen() {
  auto screen = std::make_unique<host::offscreen::OffscreenHost>(
      scene::RosefallProject(),
      host::offscreen::Config{.width = 1920, .height = 1080, .twips_per_pixel = 15.0, .record = false});
  screen->Start();
  return screen;
}

void RainTick(benchmark::State& state) {
  const auto screen = StartedScreen();
  host::Form& form = screen->form();
  for (auto _ : state) form.Timer();
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(RainTick);

void SeedDrops(benchmark::State& state) {
  const auto screen = StartedScreen();
  host::Form& form = screen->form();
  for (auto _ : state) form.Activate();
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(SeedDrops);

}  // namespace

BENCHMARK_MAIN();
