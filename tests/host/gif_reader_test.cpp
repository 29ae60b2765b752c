// The project's own GIF reader against giflib's: the same pixels for the two
// pictures the program carries, and for files giflib writes in every layout the
// reader has to follow (each code size, interlaced rows, a frame smaller than
// its screen, a local colour table, long runs that fill the code table).
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/common/gif_reader.h"
#include "host/common/image.h"

namespace host {
namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

struct Layout {
  const char* name;
  int bits;  // colour table size as a power of two
  int screen_width;
  int screen_height;
  int left;
  int top;
  int width;
  int height;
  bool interlaced;
  bool local_table;
  bool runs;  // long runs of one index instead of noise
};

// One still frame written by giflib, its indices drawn at random.
std::vector<unsigned char> Encode(const Layout& layout) {
  std::vector<unsigned char> bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToVector, &code);
  const int colours = 1 << layout.bits;
  std::vector<GifColorType> entries(static_cast<std::size_t>(colours));
  std::mt19937 generator(static_cast<std::uint32_t>(layout.bits * 131 + layout.width));
  for (GifColorType& entry : entries) {
    entry = {static_cast<GifByteType>(generator()), static_cast<GifByteType>(generator()),
             static_cast<GifByteType>(generator())};
  }
  ColorMapObject* global = GifMakeMapObject(colours, entries.data());
  ColorMapObject* local = layout.local_table ? GifMakeMapObject(colours, entries.data()) : nullptr;
  if (local != nullptr) std::swap(local->Colors[0], local->Colors[colours - 1]);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, layout.screen_width, layout.screen_height, layout.bits, 0, global);
  EGifPutImageDesc(gif, layout.left, layout.top, layout.width, layout.height, layout.interlaced, local);
  std::vector<GifPixelType> row(static_cast<std::size_t>(layout.width));
  // giflib takes the rows in the file's order; for an interlaced frame that is
  // the order of the passes, which the indices here need not follow.
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      const auto index = layout.runs ? static_cast<unsigned>((x / 37 + y / 5) % colours) : generator() % colours;
      row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index);
    }
    EGifPutLine(gif, row.data(), layout.width);
  }
  EGifCloseFile(gif, &code);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return bytes;
}

void ExpectSameAsGiflib(const std::vector<unsigned char>& file) {
  Image theirs;
  Image ours;
  std::string error;
  ASSERT_TRUE(DecodeGif(file, theirs, error)) << error;
  ASSERT_TRUE(ReadGif(file, ours, error)) << error;
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
  ASSERT_EQ(ours.pixels.size(), theirs.pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) differing += ours.pixels[i] != theirs.pixels[i] ? 1 : 0;
  EXPECT_EQ(differing, 0U);
}

TEST(GifReader, DecodesTheProgramsPicturesAsGiflibDoes) {
  for (const char* name : {"picture1.gif", "picture2.gif"}) {
    SCOPED_TRACE(name);
    ExpectSameAsGiflib(ReadFile(std::string(ROSEFALL_ASSETS_DIR) + "/" + name));
  }
}

TEST(GifReader, DecodesEveryLayoutAsGiflibDoes) {
  const Layout layouts[] = {
      {"one bit", 1, 61, 40, 0, 0, 61, 40, false, false, false},
      {"two bits", 2, 61, 40, 0, 0, 61, 40, false, false, false},
      {"four bits, interlaced", 4, 33, 29, 0, 0, 33, 29, true, false, false},
      {"eight bits, noise that fills the table", 8, 300, 200, 0, 0, 300, 200, false, false, false},
      {"eight bits, runs", 8, 400, 120, 0, 0, 400, 120, false, false, true},
      {"frame inside a larger screen", 3, 80, 60, 7, 11, 50, 30, false, false, false},
      {"frame past the screen's edge", 3, 40, 30, 20, 10, 50, 30, false, false, false},
      {"local table, interlaced", 5, 70, 9, 0, 0, 70, 9, true, true, false},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    ExpectSameAsGiflib(Encode(layout));
  }
}

TEST(GifReader, RefusesBrokenFiles) {
  const std::vector<unsigned char> good = Encode({"", 4, 20, 20, 0, 0, 20, 20, false, false, false});
  const std::vector<std::vector<unsigned char>> broken = {
      {},
      {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
      std::vector<unsigned char>(good.begin(), good.begin() + 20),  // inside the colour table
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B},    // no image before the trailer
  };
  for (const std::vector<unsigned char>& file : broken) {
    Image image;
    std::string error;
    EXPECT_FALSE(ReadGif(file, image, error));
    EXPECT_FALSE(error.empty());
  }
}

// Every cut of a real file is read within its bytes: refused, or, once the
// image's data is whole, decoded as the full file is.
TEST(GifReader, ReadsEveryCutOfAFileWithinItsBytes) {
  const std::vector<unsigned char> file = ReadFile(std::string(ROSEFALL_ASSETS_DIR) + "/picture2.gif");
  Image whole;
  std::string error;
  ASSERT_TRUE(ReadGif(file, whole, error)) << error;
  for (std::size_t size = 0; size < file.size(); ++size) {
    const std::vector<unsigned char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    Image image;
    if (ReadGif(cut, image, error)) {
      EXPECT_EQ(image.pixels, whole.pixels) << size;
    }
  }
}

}  // namespace
}  // namespace host
