// Pixels to paint, as the fewest horizontal runs: GDI paints a region of a few
// rectangles in one request, where a request per pixel would cost a round trip
// each (to the X server, under Wine).
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/common/surface_model.h"

namespace host::win32 {

// Points in any order (as the surface model gives them) to runs one pixel high:
// neighbours in a row join one run. Put in row order first, so that neighbours
// follow one another.
inline std::vector<PixelRect> RowRuns(std::span<const PixelPoint> points) {
  std::vector<PixelPoint> ordered(points.begin(), points.end());
  std::sort(ordered.begin(), ordered.end(),
            [](const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::vector<PixelRect> runs;
  for (const PixelPoint& point : ordered) {
    if (!runs.empty()) {
      PixelRect& last = runs.back();
      if (last.y == point.y && last.x + last.width == point.x) {
        ++last.width;
        continue;
      }
    }
    runs.push_back({point.x, point.y, 1, 1});
  }
  return runs;
}

}  // namespace host::win32
