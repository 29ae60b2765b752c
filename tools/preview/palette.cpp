/*
 * Keeps the distinct colours sorted and turns pixels into positions in that order by binary
 * search. An insertion shifts every larger colour: with 10 and 30 present, adding 20 moves 30 from
 * index 1 to 2. All frames must therefore be added before the first is indexed.
 */
#include "tools/preview/palette.h"

#include <algorithm>
#include <cassert>

namespace preview {

bool Palette::Add(host::Colour colour) {
  const auto at = std::lower_bound(colours_.begin(), colours_.end(), colour);
  if (at != colours_.end() && *at == colour) return true;
  // The limit is tested after the search, so a full table still accepts colours it already has.
  if (static_cast<int>(colours_.size()) >= kMaxColours) return false;
  colours_.insert(at, colour);
  return true;
}

std::uint8_t Palette::IndexOf(host::Colour colour) const {
  const auto at = std::lower_bound(colours_.begin(), colours_.end(), colour);
  assert(at != colours_.end() && *at == colour);
  return static_cast<std::uint8_t>(at - colours_.begin());
}

// Nearly every pixel repeats its neighbour's colour, so the search runs only on a change.
bool Palette::AddAll(std::span<const host::Colour> pixels) {
  // The flag is needed because last starts as 0, which is itself a colour, black.
  bool first = true;
  host::Colour last = 0;
  for (const host::Colour colour : pixels) {
    if (!first && colour == last) continue;
    if (!Add(colour)) return false;
    first = false;
    last = colour;
  }
  return true;
}

void Palette::Index(std::span<const host::Colour> pixels, std::span<std::uint8_t> out) const {
  assert(out.size() == pixels.size());
  host::Colour last = pixels.empty() ? 0 : pixels.front();
  std::uint8_t index = pixels.empty() ? 0 : IndexOf(last);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != last) {
      last = pixels[i];
      index = IndexOf(last);
    }
    out[i] = index;
  }
}

}  // namespace preview
