// Reads a recorded GIF back with giflib's decoder and plays it the way a browser
// does, so the tests judge what a viewer would see, not how the bytes were laid out.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace preview::testing {

struct DecodedFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay_cs = 0;
  int disposal = 0;
  int transparent = NO_TRANSPARENT_COLOR;
};

struct DecodedGif {
  std::string signature;  // "GIF87a" or "GIF89a"
  int width = 0;
  int height = 0;
  int global_colours = 0;  // entries of the global table; 0 when there is none
  bool has_local_tables = false;
  bool loops_forever = false;
  std::vector<DecodedFrame> frames;
  std::vector<std::vector<host::Colour>> screens;  // the screen after each frame, &H00BBGGRR
};

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

inline bool IsLoopForever(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (name.Function != APPLICATION_EXT_FUNC_CODE || name.ByteCount != 11) continue;
    if (std::string(reinterpret_cast<const char*>(name.Bytes), 11) != "NETSCAPE2.0") continue;
    if (data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0) return true;
  }
  return false;
}

inline host::Colour ToColour(const GifColorType& c) {
  return static_cast<host::Colour>(c.Red) | (static_cast<host::Colour>(c.Green) << 8U) |
         (static_cast<host::Colour>(c.Blue) << 16U);
}

// Paints one frame over the screen, leaving its transparent pixels as they were.
inline void Paint(const GifFileType& gif, const SavedImage& image, int transparent, std::vector<host::Colour>& screen) {
  const GifImageDesc& d = image.ImageDesc;
  const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif.SColorMap;
  for (int y = 0; y < d.Height; ++y) {
    for (int x = 0; x < d.Width; ++x) {
      const int index = image.RasterBits[y * d.Width + x];
      if (index == transparent) continue;
      screen[static_cast<std::size_t>((d.Top + y) * gif.SWidth + d.Left + x)] = ToColour(map->Colors[index]);
    }
  }
}

// Fails the calling test (through the empty result's defaults) when unreadable.
inline DecodedGif ReadGif(const std::string& path) {
  DecodedGif out;
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &code));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) return out;
  std::ifstream file(path, std::ios::binary);
  out.signature.resize(6);
  file.read(out.signature.data(), 6);
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.global_colours = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
  std::vector<host::Colour> screen(static_cast<std::size_t>(out.width * out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif.get(), i, &control);
    out.frames.push_back({image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width, image.ImageDesc.Height,
                          control.DelayTime, control.DisposalMode, control.TransparentColor});
    out.has_local_tables = out.has_local_tables || image.ImageDesc.ColorMap != nullptr;
    out.loops_forever = out.loops_forever || IsLoopForever(image);
    Paint(*gif, image, control.TransparentColor, screen);
    out.screens.push_back(screen);
  }
  return out;
}

}  // namespace preview::testing
