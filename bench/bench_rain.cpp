// The cost of the rain field's routines on a full-HD in-memory surface: one tick
// (50 drops erased, moved and drawn, 100 circles through the host) and one seeding
// (500 drops, 1500 draws).
#include <benchmark/benchmark.h>

#include "host/offscreen/offscreen.h"
#include "host/random.h"
#include "scene/description.h"

namespace {

host::offscreen::Config FullHd() { return {.width = 1920, .height = 1080, .twips_per_pixel = 15.0, .record = false}; }

void RainTick(benchmark::State& state) {
  const host::Project project = scene::RosefallProject();
  host::offscreen::OffscreenHost screen(project, FullHd());
  screen.Start();
  host::Form& form = screen.form();
  for (auto _ : state) form.Timer();
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(RainTick);

void SeedDrops(benchmark::State& state) {
  const host::Project project = scene::RosefallProject();
  host::offscreen::OffscreenHost screen(project, FullHd());
  screen.Start();
  host::Form& form = screen.form();
  for (auto _ : state) form.Activate();
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(SeedDrops);

}  // namespace

BENCHMARK_MAIN();
