// The recording: the program's own scene and rain on the offscreen host, its
// timer ticking at the host's cadence on a virtual clock, a frame taken every
// kTicksPerFrame ticks, written out as a looping GIF.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/host.h"
#include "tools/preview/options.h"

namespace preview {

struct Recording {
  int width = 0;  // pixels
  int height = 0;
  double twips_per_pixel = 15.0;
  int frames = 1;
  std::uint64_t seed = 0;  // the rain's, so the same recording gives the same bytes
};

// What the options ask for; the clock's seed serves when they give none.
Recording RecordingFor(const Options& options, std::uint64_t clock_seed);

using FrameSink = std::function<void(std::span<const host::Colour> pixels)>;
using Progress = std::function<void(int frames_done, int frames)>;

// Plays the scene from its start and hands each recorded frame to the sink:
// the first as the window first shows, then one every kTicksPerFrame ticks.
void PlayScene(const Recording& recording, const FrameSink& sink);

// Writes the recording to `out`, whole or not at all; throws Failure. The scene
// plays twice: once to learn its colours, then to encode with them.
void RecordGif(const Recording& recording, const std::string& out, const Progress& progress);

}  // namespace preview
