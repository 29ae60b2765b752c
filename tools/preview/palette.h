// The recording's one colour table. The scene shows few colours (black, white and
// the pictures' own), so every frame is an 8-bit image against a single global
// table built from every colour that occurs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/host.h"

namespace preview {

class Palette {
 public:
  // A GIF table has 256 entries; one stays free to mark the pixels a frame leaves
  // as they were.
  static constexpr int kMaxColours = 255;

  // Adds every colour of the frame; false once there are too many to index.
  bool AddAll(std::span<const host::Colour> pixels);

  // The index of each pixel, whose colour must have been added.
  void Index(std::span<const host::Colour> pixels, std::span<std::uint8_t> out) const;

  [[nodiscard]] std::span<const host::Colour> colours() const { return colours_; }
  [[nodiscard]] std::uint8_t unchanged_index() const { return static_cast<std::uint8_t>(colours_.size()); }

 private:
  bool Add(host::Colour colour);
  [[nodiscard]] std::uint8_t IndexOf(host::Colour colour) const;

  std::vector<host::Colour> colours_;  // sorted, so the table does not depend on the order seen
};

}  // namespace preview
