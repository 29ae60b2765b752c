/*
 * Each colour's points become row runs, the runs one GDI region, and the region one fill with a
 * solid brush of that colour. Regions and brushes live for a single pass of the loop, so nothing
 * is kept between calls.
 */
#include "host/win32/region.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "host/win32/pixel_runs.h"

namespace host::win32 {
namespace {

// One region of all the runs, built in one call rather than combined run by run.
HRGN RegionOf(const std::vector<PixelRect>& runs) {
  std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(runs.size());
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  // Starts inside out, so that the first run sets all four sides.
  RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const PixelRect& run = runs[i];
    // Right and bottom are exclusive: x 3, y 5, width 4, height 1 gives 3, 5, 7, 6.
    rects[i] = RECT{run.x, run.y, run.x + run.width, run.y + run.height};
    bounds = RECT{std::min(bounds.left, rects[i].left), std::min(bounds.top, rects[i].top),
                  std::max(bounds.right, rects[i].right), std::max(bounds.bottom, rects[i].bottom)};
  }
  data->rdh.rcBound = bounds;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

}  // namespace

void PaintChanges(HDC dc, std::span<const ColourChange> changes) {
  for (const ColourChange& change : changes) {
    const HRGN region = RegionOf(RowRuns(change.points));
    const HBRUSH brush = CreateSolidBrush(change.colour);
    // If either handle could not be made, this colour is skipped and the next ones are still
    // painted.
    if (region != nullptr && brush != nullptr) FillRgn(dc, region, brush);
    if (brush != nullptr) DeleteObject(brush);
    if (region != nullptr) DeleteObject(region);
  }
}

}  // namespace host::win32
