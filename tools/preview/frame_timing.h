// When the recorder takes a frame and how long each one shows.
//
// Browsers stretch GIF frame delays under 2 centiseconds to 10, so recording every
// tick (1.5625 cs) would play six times too slowly. A frame every two ticks is
// 3.125 cs; the delays, whole centiseconds, are 3 with a 4 now and then, chosen so
// that their running sum stays within half a centisecond of the recorded time.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/common/timer.h"

namespace preview {

constexpr int kTicksPerFrame = 2;
constexpr host::Nanos kFramePeriod = kTicksPerFrame * host::kTimerResolution;
constexpr host::Nanos kCentisecond = 10'000'000;

// Frames in a recording of the given length: at least one.
inline int FrameCount(double seconds) {
  const double frames = std::round(seconds * 1e9 / static_cast<double>(kFramePeriod));
  return frames < 1.0 ? 1 : static_cast<int>(frames);
}

class DelayClock {
 public:
  // The delay of the next frame, in centiseconds.
  int Next() {
    ++frames_;
    const std::int64_t due = (frames_ * kFramePeriod + kCentisecond / 2) / kCentisecond;
    const auto delay = static_cast<int>(due - shown_);
    shown_ = due;
    return delay;
  }

 private:
  std::int64_t frames_ = 0;
  std::int64_t shown_ = 0;  // centiseconds handed out so far
};

}  // namespace preview
