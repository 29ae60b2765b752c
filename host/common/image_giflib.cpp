// GIF decoding through giflib, reading from memory: the pictures are compiled into
// the program and no file is read at run time.
#include <gif_lib.h>

#include <cstring>

#include "host/common/image.h"

namespace host {
namespace {

// DecodeGif hands giflib a Reader as its user data, and giflib pulls the bytes back through
// ReadFromMemory, which advances the Reader's offset. Once the whole file is decoded, the first
// frame's colour indices become packed colours on a canvas of the logical screen's size. A failure
// returns false with a message before the output image is touched.
struct Reader {
  std::span<const unsigned char> file;
  std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t left = reader->file.size() - reader->at;
  // Near the end the count falls short: with 10 bytes left and 16 wanted, 10 are copied and the
  // next call returns 0.
  const std::size_t count = wanted < 0 ? 0 : std::min<std::size_t>(left, static_cast<std::size_t>(wanted));
  std::memcpy(buffer, reader->file.data() + reader->at, count);
  reader->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

bool DecodeGif(std::span<const unsigned char> file, Image& out, std::string& error) {
  // Declared before the handle, which keeps a pointer to it, so it is destroyed after the handle
  // closes.
  Reader reader{file};
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &code));
  if (!gif) {
    error = GifErrorString(code);
    return false;
  }
  if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1) {
    // The error code is still zero when decoding succeeded but found no image.
    error = gif->Error != 0 ? GifErrorString(gif->Error) : "no image in the file";
    return false;
  }
  const SavedImage& frame = gif->SavedImages[0];
  // A frame's own colour table takes precedence over the file's global one.
  const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (map == nullptr) {
    error = "no colour table";
    return false;
  }
  // The first frame is drawn on the logical screen; outside it the picture is black.
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  const GifImageDesc& desc = frame.ImageDesc;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      const int sx = desc.Left + x;
      const int sy = desc.Top + y;
      if (sx >= out.width || sy >= out.height) continue;
      const int index = frame.RasterBits[y * desc.Width + x];
      // An index past the table leaves its pixel black.
      if (index >= map->ColorCount) continue;
      const GifColorType c = map->Colors[index];
      // Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
      out.pixels[PixelIndex(sx, sy, out.width)] =
          static_cast<Colour>(c.Red) | (static_cast<Colour>(c.Green) << 8U) | (static_cast<Colour>(c.Blue) << 16U);
    }
  }
  return true;
}

}  // namespace host
