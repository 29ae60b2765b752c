#include "host/wayland/damage.h"

#include <algorithm>

namespace host::wayland {
namespace {

PixelRect Bounds(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x);
  const int y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width);
  const int y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Every changed pixel once, in row order, whatever colour it took.
std::vector<PixelPoint> SortedPoints(std::span<const ColourChange> changes) {
  std::vector<PixelPoint> points;
  for (const ColourChange& change : changes) points.insert(points.end(), change.points.begin(), change.points.end());
  std::sort(points.begin(), points.end(),
            [](const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// Each row's runs; a run spanning the same columns as a rectangle that ends on
// the row right above extends that rectangle down.
std::vector<PixelRect> Runs(const std::vector<PixelPoint>& points) {
  std::vector<PixelRect> rects;
  std::vector<std::size_t> above;   // the rectangles ending on the row above the current one
  std::vector<std::size_t> ending;  // those ending on the current row
  int row = -2;
  for (std::size_t i = 0; i < points.size();) {
    const PixelPoint first = points[i];
    std::size_t end = i + 1;
    while (end < points.size() && points[end].y == first.y && points[end].x == points[end - 1].x + 1) ++end;
    const int width = points[end - 1].x - first.x + 1;
    if (first.y != row) {
      above = first.y == row + 1 ? ending : std::vector<std::size_t>{};
      ending.clear();
      row = first.y;
    }
    const auto match = std::find_if(above.begin(), above.end(),
                                    [&](std::size_t k) { return rects[k].x == first.x && rects[k].width == width; });
    if (match != above.end()) {
      ++rects[*match].height;
      ending.push_back(*match);
    } else {
      ending.push_back(rects.size());
      rects.push_back({first.x, first.y, width, 1});
    }
    i = end;
  }
  return rects;
}

// Neighbours in row order joined in groups, so that at most `limit` are left.
std::vector<PixelRect> Joined(const std::vector<PixelRect>& rects, std::size_t limit) {
  if (rects.size() <= limit) return rects;
  std::vector<PixelRect> sorted = rects;
  std::sort(sorted.begin(), sorted.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  const std::size_t group = (sorted.size() + limit - 1) / limit;
  std::vector<PixelRect> joined;
  for (std::size_t i = 0; i < sorted.size(); i += group) {
    PixelRect box = sorted[i];
    for (std::size_t j = i + 1; j < std::min(i + group, sorted.size()); ++j) box = Bounds(box, sorted[j]);
    joined.push_back(box);
  }
  return joined;
}

}  // namespace

std::vector<PixelRect> DamageFor(std::span<const ColourChange> changes, std::size_t limit) {
  return Joined(Runs(SortedPoints(changes)), std::max<std::size_t>(limit, 1));
}

void AddDamage(std::vector<PixelRect>& to, std::span<const PixelRect> more, std::size_t limit) {
  to.insert(to.end(), more.begin(), more.end());
  if (to.size() <= std::max<std::size_t>(limit, 1)) return;
  PixelRect box = to.front();
  for (const PixelRect& rect : to) box = Bounds(box, rect);
  to.assign(1, box);
}

}  // namespace host::wayland
