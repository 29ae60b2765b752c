// A decoded still picture, and the decoder each platform supplies for the GIF
// files that the window description carries.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/common/raster.h"
#include "host/host.h"

namespace host {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // row by row, &H00BBGGRR

  [[nodiscard]] Colour At(int x, int y) const { return pixels[PixelIndex(x, y, width)]; }
};

// Decodes the first frame of a complete GIF file. On failure returns false and
// says why in error.
bool DecodeGif(std::span<const unsigned char> file, Image& out, std::string& error);

}  // namespace host
