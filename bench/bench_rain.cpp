// The cost of the rain field's routines on a full-HD in-memory surface, each as
// the host delivers it: one tick (50 drops erased, moved and drawn, 100 circles
// through the host, then the net change painted), back to back and after the
// sleep between two ticks, and one seeding (500 drops, 1500 draws). Then a tick
// through the surface model to its net change alone, without the host around
// it, both back to back and after the sleep, which leaves the caches cold; and
// the same tick with no model at all, its pixels only counted, which is the
// floor under any model.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "host/common/raster.h"
#include "host/common/surface_model.h"
#include "host/offscreen/offscreen.h"
#include "host/random.h"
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

// Through the host, so that each routine's writes are taken and painted at its
// end, as on every platform.
void RainTick(benchmark::State& state) {
  const auto screen = StartedScreen();
  for (auto _ : state) screen->RunTicks(1);
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(RainTick);

// The same tick after the sleep between two ticks, caches gone cold; timed by
// hand around the tick alone, the sleep being the timer's interval.
void RainTickAfterSleep(benchmark::State& state) {
  constexpr std::chrono::microseconds kInterval{15625};
  const auto screen = StartedScreen();
  for (auto _ : state) {
    std::this_thread::sleep_for(kInterval);
    const auto started = std::chrono::steady_clock::now();
    screen->RunTicks(1);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}
BENCHMARK(RainTickAfterSleep)->UseManualTime()->Iterations(320)->Unit(benchmark::kMicrosecond);

void SeedDrops(benchmark::State& state) {
  const auto screen = StartedScreen();
  for (auto _ : state) screen->Activate();
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(SeedDrops);

// What a window does with the pixels of its circles.
enum class Pixels { IntoTheModel, OnlyCounted };

// A window that draws into the surface model, as the X11 and Windows surfaces
// do, without a server behind it; or that only counts the pixels it would draw.
class ModelWindow final : public host::Window {
 public:
  explicit ModelWindow(Pixels pixels) : pixels_(pixels) {}

  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  static constexpr double kTwipsPerPixel = 15.0;

  std::size_t TakeChanges() {
    if (pixels_ == Pixels::OnlyCounted) return std::exchange(counted_, 0);
    std::size_t points = 0;
    for (const host::ColourChange& change : model_.TakeChanges()) points += change.points.size();
    return points;
  }

 protected:
  host::Status ReadWidth(host::Single& out) override { return Read(kWidth, out); }
  host::Status ReadHeight(host::Single& out) override { return Read(kHeight, out); }
  host::Status ReadBackColor(host::Colour& out) override {
    out = 0;
    return host::kStatusOk;
  }
  host::Status DrawCircle(std::int32_t flags, host::Single x, host::Single y, host::Single radius, host::Colour colour,
                          host::Single, host::Single, host::Single) override {
    const host::Colour pen = host::CirclePen(flags, colour, 0xFFFFFF);
    if (pixels_ == Pixels::OnlyCounted) {
      host::RasteriseCircle(x, y, radius, kTwipsPerPixel, clip_, [&](int, int) { ++counted_; });
    } else {
      host::RasteriseCircle(x, y, radius, kTwipsPerPixel, clip_, [&](int px, int py) { model_.Set(px, py, pen); });
    }
    return host::kStatusOk;
  }

 private:
  static host::Status Read(int pixels, host::Single& out) {
    out = static_cast<host::Single>(pixels * kTwipsPerPixel);
    return host::kStatusOk;
  }

  Pixels pixels_;
  std::size_t counted_ = 0;
  host::SurfaceModel model_{kWidth, kHeight, 0};
  host::Clip clip_{kWidth, kHeight, {}};
};

struct ModelScene {
  explicit ModelScene(Pixels pixels = Pixels::IntoTheModel) : window(pixels), form(project.create_form(services)) {
    form->Activate();
    window.TakeChanges();
  }
  host::Project project = scene::RosefallProject();
  ModelWindow window;
  host::ClockRandom random;
  host::Services services{window, random};
  std::unique_ptr<host::Form> form;
};

// Back to back; `counted` names what the window hands back: the net change's
// points, or the pixels drawn.
void TickBackToBack(benchmark::State& state, Pixels pixels, const char* counted) {
  ModelScene scene(pixels);
  std::size_t total = 0;
  for (auto _ : state) {
    scene.form->Timer();
    total += scene.window.TakeChanges();
  }
  state.counters[counted] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
void TickToNetChange(benchmark::State& state) { TickBackToBack(state, Pixels::IntoTheModel, "points"); }
BENCHMARK(TickToNetChange);

// Timed by hand around the tick alone; the sleep is the timer's interval.
void TickAfterSleep(benchmark::State& state, Pixels pixels) {
  constexpr std::chrono::microseconds kInterval{15625};
  ModelScene scene(pixels);
  for (auto _ : state) {
    std::this_thread::sleep_for(kInterval);
    const auto started = std::chrono::steady_clock::now();
    scene.form->Timer();
    benchmark::DoNotOptimize(scene.window.TakeChanges());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}
void TickToNetChangeAfterSleep(benchmark::State& state) { TickAfterSleep(state, Pixels::IntoTheModel); }
BENCHMARK(TickToNetChangeAfterSleep)->UseManualTime()->Iterations(320)->Unit(benchmark::kMicrosecond);

// The rain and the rasteriser alone: the same tick's pixels counted, not kept.
void TickWithoutModel(benchmark::State& state) { TickBackToBack(state, Pixels::OnlyCounted, "pixels"); }
BENCHMARK(TickWithoutModel);

void TickWithoutModelAfterSleep(benchmark::State& state) { TickAfterSleep(state, Pixels::OnlyCounted); }
BENCHMARK(TickWithoutModelAfterSleep)->UseManualTime()->Iterations(320)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
