// What a frame changes from the one before. The rain touches a few pixels per
// frame, so each frame after the first is stored as the rectangle around its
// changes, with the pixels inside it that did not change marked as such: the
// long runs of the one mark compress to almost nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/common/raster.h"

namespace preview {

// An indexed frame: one palette index per pixel, row by row.
struct IndexedFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The smallest rectangle holding every pixel that differs; width 0 when none does.
host::PixelRect ChangedArea(const IndexedFrame& before, const IndexedFrame& after);

// The pixels of `after` inside the area, row by row, those equal to `before`
// replaced by the unchanged mark.
std::vector<std::uint8_t> Patch(const IndexedFrame& before, const IndexedFrame& after, host::PixelRect area,
                                std::uint8_t unchanged);

}  // namespace preview
