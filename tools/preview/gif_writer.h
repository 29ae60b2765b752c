// giflib's encoder behind the little the recorder needs: a GIF89a screen with
// one global colour table, a loop that never ends, and frames that each paint a
// rectangle over the one before.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/common/raster.h"
#include "tools/preview/palette.h"

struct GifFileType;

namespace preview {

class GifWriter {
 public:
  // Takes over the open file; throws Failure, naming `name`, on any error.
  GifWriter(int descriptor, std::string name, int width, int height, const Palette& palette);

  // One frame: the pixels of `area`, row by row, shown for `delay_cs` centiseconds.
  // Pixels equal to `unchanged` (if not negative) keep what the frame before showed.
  // giflib masks the indices in place, hence the writable span.
  void AddFrame(host::PixelRect area, std::span<std::uint8_t> pixels, int delay_cs, int unchanged);

  // Ends the file and closes it.
  void Finish();

 private:
  // Closes a file not finished, whatever stopped it, even part way through construction.
  struct Closer {
    void operator()(GifFileType* gif) const;
  };

  void Check(int status);
  void PutLoopForever();

  std::string name_;
  std::unique_ptr<GifFileType, Closer> gif_;
};

}  // namespace preview
