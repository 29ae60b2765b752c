#include "host/common/surface_model.h"

#include <algorithm>
#include <map>

namespace host {
namespace {

// Row order, so a batch reads top to bottom like the surface it changes.
bool RowOrder(const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// The part of area that lies on a surface of the given size.
PixelRect ClipTo(PixelRect area, int width, int height) {
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, width);
  const int y1 = std::min(area.y + area.height, height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

SurfaceModel::SurfaceModel(int width, int height, Colour background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), background_(background) {}

SurfaceModel::Key SurfaceModel::KeyOf(int x, int y) {
  return (static_cast<Key>(static_cast<std::uint32_t>(y)) << 32U) | static_cast<std::uint32_t>(x);
}

PixelPoint SurfaceModel::PointOf(Key key) {
  return {static_cast<int>(key & 0xFFFFFFFFU), static_cast<int>(key >> 32U)};
}

Colour SurfaceModel::Shown(Key key) const {
  const auto found = shown_.find(key);
  return found == shown_.end() ? background_ : found->second;
}

void SurfaceModel::Show(Key key, Colour colour) {
  if (colour == background_) {
    shown_.erase(key);
  } else {
    shown_[key] = colour;
  }
}

void SurfaceModel::Set(int x, int y, Colour colour) {
  if (Inside(x, y)) pending_[KeyOf(x, y)] = colour;
}

Colour SurfaceModel::At(int x, int y) const {
  const Key key = KeyOf(x, y);
  const auto found = pending_.find(key);
  return found != pending_.end() ? found->second : Shown(key);
}

std::vector<ColourChange> SurfaceModel::TakeChanges() {
  std::map<Colour, std::vector<PixelPoint>> by_colour;
  for (const auto& [key, colour] : pending_) {
    if (colour == Shown(key)) continue;
    by_colour[colour].push_back(PointOf(key));
    Show(key, colour);
  }
  pending_.clear();
  std::vector<ColourChange> changes;
  changes.reserve(by_colour.size());
  for (auto& [colour, points] : by_colour) {
    std::sort(points.begin(), points.end(), RowOrder);
    changes.push_back({colour, std::move(points)});
  }
  return changes;
}

void SurfaceModel::Fill(PixelRect area, Colour colour) {
  if (colour == background_) {
    Forget(area);
    return;
  }
  const PixelRect on = ClipTo(area, width_, height_);
  for (int y = on.y; y < on.y + on.height; ++y) {
    for (int x = on.x; x < on.x + on.width; ++x) shown_[KeyOf(x, y)] = colour;
  }
}

void SurfaceModel::Forget(PixelRect area) {
  std::erase_if(shown_, [&](const auto& entry) {
    const PixelPoint p = PointOf(entry.first);
    return area.Contains(p.x, p.y);
  });
}

void SurfaceModel::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const auto outside = [&](const auto& entry) {
    const PixelPoint p = PointOf(entry.first);
    return !Inside(p.x, p.y);
  };
  std::erase_if(shown_, outside);
  std::erase_if(pending_, outside);
}

}  // namespace host
