// The rectangles a commit tells the compositor to look at again: every pixel a
// routine's net change touched, in few enough rectangles that the compositor's
// work per commit stays small whatever the change.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/common/surface_model.h"

namespace host::wayland {

// At most this many rectangles go with one commit; beyond it neighbours in row
// order are joined into their bounding boxes.
constexpr std::size_t kMaxDamageRects = 64;

// Made on every tick, after the process has slept: it keeps its arrays from one
// change to the next, so that nothing is allocated once they have grown.
class DamageRects {
 public:
  // Rectangles covering every changed pixel: each row's runs of adjacent
  // pixels, a run joined to the one right above it when they span the same
  // columns, and at most `limit` of them (at least one). Valid until the next call.
  std::span<const PixelRect> For(std::span<const ColourChange> changes, std::size_t limit = kMaxDamageRects);

 private:
  void SortPoints(std::span<const ColourChange> changes);
  void Runs();

  std::vector<PixelPoint> points_;
  std::vector<PixelRect> rects_;
  std::vector<std::size_t> above_;   // the rectangles ending on the row above the current one
  std::vector<std::size_t> ending_;  // those ending on the current row
  std::vector<PixelRect> joined_;
};

// The same, as a copy.
std::vector<PixelRect> DamageFor(std::span<const ColourChange> changes, std::size_t limit = kMaxDamageRects);

// What a buffer lacks can be more: it missed the commits made while the
// compositor held it. Copying a rectangle costs little, copying the pixels
// between far-apart drops much more.
constexpr std::size_t kMaxStaleRects = 1024;

// The rectangles, with `more` added, kept to at most `limit` by joining
// neighbours in row order when there would be more.
void AddDamage(std::vector<PixelRect>& to, std::span<const PixelRect> more, std::size_t limit = kMaxDamageRects);

}  // namespace host::wayland
