/*
 * Finds the rectangle in which two indexed frames differ and cuts it out of the newer one with its
 * unchanged pixels masked, comparing palette indices throughout, so both frames must be indexed
 * against one palette.
 */
#include "tools/preview/frame_diff.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace preview {
namespace {

std::size_t At(const IndexedFrame& frame, int x, int y) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(x);
}

bool RowDiffers(const IndexedFrame& before, const IndexedFrame& after, int y) {
  return std::memcmp(&before.pixels[At(before, 0, y)], &after.pixels[At(after, 0, y)],
                     static_cast<std::size_t>(after.width)) != 0;
}

}  // namespace

host::PixelRect ChangedArea(const IndexedFrame& before, const IndexedFrame& after) {
  assert(before.width == after.width && before.height == after.height);
  int top = 0;
  while (top < after.height && !RowDiffers(before, after, top)) ++top;
  if (top == after.height) return {};
  // This search needs no bound: row top is known to differ, so it stops there at the latest.
  int bottom = after.height - 1;
  while (!RowDiffers(before, after, bottom)) --bottom;
  // Both start outside the row, so the first differing pixel sets them. Changes at columns 3 and 7
  // give left 3, right 7 and a width of 5.
  int left = after.width;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.pixels[At(before, x, y)] == after.pixels[At(after, x, y)]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// No real index in the newer frame may equal the mark, or a changed pixel would pass for an
// unchanged one.
std::vector<std::uint8_t> Patch(const IndexedFrame& before, const IndexedFrame& after, host::PixelRect area,
                                std::uint8_t unchanged) {
  std::vector<std::uint8_t> patch;
  patch.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const std::uint8_t now = after.pixels[At(after, x, y)];
      patch.push_back(now == before.pixels[At(before, x, y)] ? unchanged : now);
    }
  }
  return patch;
}

}  // namespace preview
