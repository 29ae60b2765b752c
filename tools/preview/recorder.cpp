/*
 * Renders a scene to an animated GIF in two passes over the same deterministic playback. The first
 * pass gathers a palette from the frames; the second turns each frame into palette indices and
 * writes only the area that differs from the frame before. Both passes go through PlayScene with
 * the same Recording, so the palette built first covers what the encoder meets later. The output
 * file is committed last, after the writer has finished.
 */
#include "tools/preview/recorder.h"

#include <optional>

#include "host/common/panels.h"
#include "host/offscreen/offscreen.h"
#include "host/random.h"
#include "scene/description.h"
#include "tools/preview/failure.h"
#include "tools/preview/frame_diff.h"
#include "tools/preview/frame_timing.h"
#include "tools/preview/gif_writer.h"
#include "tools/preview/output_file.h"

namespace preview {
namespace {

constexpr int kFirstFrameUnchanged = -1;  // the first frame paints every pixel

// Every colour the recording shows, in one table.
Palette CollectColours(const Recording& recording) {
  Palette palette;
  bool fits = true;
  // Once a frame fails to fit, the short circuit skips AddAll for the rest, though the scene still
  // plays to its end before the throw.
  PlayScene(recording, [&](std::span<const host::Colour> pixels) { fits = fits && palette.AddAll(pixels); });
  if (!fits) throw Failure("the scene shows more colours than a GIF can hold");
  return palette;
}

// Turns each frame into the GIF frame that changes the one before into it.
class FrameEncoder {
 public:
  // Keeps references only, so all four arguments must outlive the encoder.
  FrameEncoder(const Recording& recording, const Palette& palette, GifWriter& writer, const Progress& progress)
      : recording_(recording), palette_(palette), writer_(writer), progress_(progress) {}

  void operator()(std::span<const host::Colour> pixels) {
    IndexedFrame frame{recording_.width, recording_.height, std::vector<std::uint8_t>(pixels.size())};
    palette_.Index(pixels, frame.pixels);
    const int delay = delays_.Next();
    if (!previous_) {
      std::vector<std::uint8_t> whole = frame.pixels;
      writer_.AddFrame({0, 0, frame.width, frame.height}, whole, delay, kFirstFrameUnchanged);
    } else {
      AddChange(*previous_, frame, delay);
    }
    // Must follow AddChange, which still reads the older frame.
    previous_ = std::move(frame);
    if (progress_) progress_(++done_, recording_.frames);
  }

 private:
  // A frame that changes nothing still needs an image to carry its delay: one
  // unchanged pixel.
  void AddChange(const IndexedFrame& before, const IndexedFrame& after, int delay) {
    host::PixelRect area = ChangedArea(before, after);
    if (area.width == 0) area = {0, 0, 1, 1};
    std::vector<std::uint8_t> patch = Patch(before, after, area, palette_.unchanged_index());
    writer_.AddFrame(area, patch, delay, palette_.unchanged_index());
  }

  const Recording& recording_;
  const Palette& palette_;
  GifWriter& writer_;
  const Progress& progress_;
  DelayClock delays_;
  std::optional<IndexedFrame> previous_;
  int done_ = 0;
};

}  // namespace

Recording RecordingFor(const Options& options, std::uint64_t clock_seed) {
  return {.width = options.width,
          .height = options.height,
          .twips_per_pixel = host::TwipsPerPixelForDpi(options.dpi),
          .frames = FrameCount(options.seconds),
          .seed = options.seed.value_or(clock_seed)};
}

void PlayScene(const Recording& recording, const FrameSink& sink) {
  const std::uint64_t seed = recording.seed;
  host::offscreen::OffscreenHost host(scene::RosefallProject(),
                                      {.width = recording.width,
                                       .height = recording.height,
                                       .twips_per_pixel = recording.twips_per_pixel,
                                       .record = false},
                                      std::make_unique<host::ClockRandom>([seed] { return seed; }));
  host.Start();
  sink(host.pixels());
  // Starts at 1 because the opening frame is already out: 3 frames mean 3 sink calls but only 2
  // runs of ticks.
  for (int frame = 1; frame < recording.frames; ++frame) {
    host.RunTicks(kTicksPerFrame);
    sink(host.pixels());
  }
}

void RecordGif(const Recording& recording, const std::string& out, const Progress& progress) {
  // Runs before the file is opened, so too many colours fails with no output begun.
  const Palette palette = CollectColours(recording);
  PendingFile file(out);
  GifWriter writer(file.ReleaseDescriptor(), out, recording.width, recording.height, palette);
  // The encoder is wrapped in one FrameSink for the whole playback, so its previous frame and
  // delay clock carry over between calls.
  PlayScene(recording, FrameEncoder(recording, palette, writer, progress));
  writer.Finish();
  file.Commit();
}

}  // namespace preview
