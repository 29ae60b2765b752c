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

// Rectangles covering every changed pixel: each row's runs of adjacent pixels,
// a run joined to the one right above it when they span the same columns, and
// at most `limit` of them (at least one).
std::vector<PixelRect> DamageFor(std::span<const ColourChange> changes, std::size_t limit = kMaxDamageRects);

// The rectangles, with `more` added, kept to at most `limit` by joining them
// all into their bounding box when there would be more.
void AddDamage(std::vector<PixelRect>& to, std::span<const PixelRect> more, std::size_t limit = kMaxDamageRects);

}  // namespace host::wayland
