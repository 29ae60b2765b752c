// Checks the committed pictures against what the program assumes about them:
// it blits them 1:1, indexes their colour tables directly and places them by
// their ink boxes, so a regenerated file that drifts in any of these ways
// would show up on screen as a shifted, clipped or wrongly coloured picture.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The build has to define the macro as a quoted string; load() adds the slash before the file
// name.
const std::string kAssetsDir = ROSEFALL_ASSETS_DIR;

using Rgb = std::array<int, 3>;

// With both ends inclusive, a span holds x1 - x0 + 1 columns, and a single pixel has x0 == x1.
struct Box {
  int x0, y0, x1, y1;  // inclusive
  bool operator==(const Box&) const = default;
};

// gtest picks this up when a comparison fails and prints, say, "x 11..129, y 7..224" instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
}

// Everything the tests need from one file, decoded by giflib.
struct Decoded {
  std::string signature;
  int width = 0;
  int height = 0;
  int imageCount = 0;
  bool interlaced = false;
  bool localColourTable = false;
  bool imageCoversScreen = false;
  bool transparency = false;
  std::vector<Rgb> palette;           // global colour table
  // Stays empty unless the first image covers the screen and there is a global table. When filled,
  // load() has checked that each value is a valid palette entry.
  std::vector<std::uint8_t> indices;  // first image, row-major

  // Has no bounds check: x and y must lie inside the picture and indices must be filled. At width
  // 140, pixel (11, 7) is element 7 * 140 + 11 = 991.
  int at(int x, int y) const { return indices[static_cast<std::size_t>(y) * width + x]; }
  Rgb rgbAt(int x, int y) const { return palette[at(x, y)]; }
  // Goes by colour, not by index, so any entry that is pure black counts as background, wherever
  // it stands in the table.
  bool ink(int x, int y) const { return rgbAt(x, y) != Rgb{0, 0, 0}; }

  // Gives nullopt for an all-black picture. The first ink pixel becomes a one-pixel box, which
  // later ones stretch.
  std::optional<Box> inkBox() const {
    std::optional<Box> box;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (ink(x, y)) {
          if (!box) box = Box{x, y, x, y};
          box->x0 = std::min(box->x0, x);
          box->x1 = std::max(box->x1, x);
          box->y0 = std::min(box->y0, y);
          box->y1 = std::max(box->y1, y);
        }
    return box;
  }
};

// Bit 0 of a graphics control extension's first byte is its transparency flag: 0x09 has it set,
// 0x08 has not. The byte count is tested first so that an empty block is not read.
bool hasTransparentGce(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i < count; ++i)
    if (blocks[i].Function == GRAPHICS_EXT_FUNC_CODE && blocks[i].ByteCount >= 1 && (blocks[i].Bytes[0] & 0x01) != 0)
      return true;
  return false;
}

// Decodes the file or records a gtest failure and returns nullopt.
std::optional<Decoded> load(const std::string& name) {
  const std::string path = kAssetsDir + "/" + name;
  Decoded d;

  std::ifstream raw(path, std::ios::binary);
  if (!raw) {
    ADD_FAILURE() << "cannot open " << path;
    return std::nullopt;
  }
  char sig[6] = {};
  raw.read(sig, sizeof sig);
  // A file shorter than six bytes gives a shorter signature, not one padded with zeros.
  d.signature.assign(sig, static_cast<std::size_t>(raw.gcount()));

  int error = 0;
  // Closing also frees what DGifSlurp allocated, so everything the tests use is copied into d
  // before gif goes out of scope.
  auto closer = [](GifFileType* g) {
    int e = 0;
    DGifCloseFile(g, &e);
  };
  std::unique_ptr<GifFileType, decltype(closer)> gif(DGifOpenFileName(path.c_str(), &error), closer);
  if (!gif) {
    ADD_FAILURE() << path << ": " << GifErrorString(error);
    return std::nullopt;
  }
  // The image count, the saved images and the extension blocks are filled in by this call, so it
  // has to precede the code that reads them.
  if (DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif->Error);
    return std::nullopt;
  }
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  d.imageCount = gif->ImageCount;
  if (gif->SColorMap != nullptr)
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      d.palette.push_back({c.Red, c.Green, c.Blue});
    }
  // giflib hangs an extension on the image that follows it, and on the file itself if none
  // follows, so both places are searched.
  d.transparency = hasTransparentGce(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    d.transparency = d.transparency || hasTransparentGce(img.ExtensionBlocks, img.ExtensionBlockCount);
  }
  if (gif->ImageCount >= 1) {
    const SavedImage& img = gif->SavedImages[0];
    d.interlaced = img.ImageDesc.Interlace;
    d.localColourTable = img.ImageDesc.ColorMap != nullptr;
    d.imageCoversScreen = img.ImageDesc.Left == 0 && img.ImageDesc.Top == 0 && img.ImageDesc.Width == d.width &&
                          img.ImageDesc.Height == d.height;
    // The raster holds the image's own width times height, so copying a screen's worth of bytes is
    // within bounds only when the two sizes agree.
    if (d.imageCoversScreen && !d.palette.empty()) {
      d.indices.assign(img.RasterBits, img.RasterBits + static_cast<std::size_t>(d.width) * d.height);
      // rgbAt() indexes the palette unchecked and relies on this loop: with a 16-entry table, a
      // pixel of 16 or more fails the load.
      for (std::uint8_t v : d.indices)
        if (v >= d.palette.size()) {
          ADD_FAILURE() << path << ": pixel index " << int(v) << " outside the table";
          return std::nullopt;
        }
    }
  }
  return d;
}

// ---------------------------------------------------------------------------
// File format, shared by both pictures

struct FormatCase {
  const char* file;
  int width;
  int height;
  int tableSize;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

class PictureFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormat, IsSingleFrameGif89aWithGlobalTableAndNoTransparency) {
  const FormatCase& c = GetParam();
  auto d = load(c.file);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->signature, "GIF89a");
  EXPECT_EQ(d->width, c.width);
  EXPECT_EQ(d->height, c.height);
  EXPECT_EQ(d->imageCount, 1);
  EXPECT_TRUE(d->imageCoversScreen);
  EXPECT_FALSE(d->interlaced);
  EXPECT_FALSE(d->localColourTable);
  EXPECT_FALSE(d->transparency);
  EXPECT_EQ(static_cast<int>(d->palette.size()), c.tableSize);
  // An image that does not cover the screen leaves indices empty, so it fails here as well.
  EXPECT_EQ(static_cast<int>(d->indices.size()), c.width * c.height);
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureFormat,
                         ::testing::Values(FormatCase{"picture1.gif", 140, 248, 16},
                                           FormatCase{"picture2.gif", 288, 117, 256}),
                         [](const auto& test_param) {
                           // gtest allows only letters, digits and underscores in a test name, so
                           // "picture1.gif" is cut to "picture1".
                           std::string n = test_param.param.file;
                           return n.substr(0, n.find('.'));
                         });

// ---------------------------------------------------------------------------
// picture1: the figure

constexpr int kPanelRows = 209;  // the panel shows rows 0..208

class Picture1 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pic = load("picture1.gif"); }
  // A failure recorded in SetUpTestSuite does not keep the tests from running; this assertion
  // stops each one before it dereferences pic.
  void SetUp() override { ASSERT_TRUE(pic && !pic->indices.empty()); }
  static inline std::optional<Decoded> pic;
};

TEST_F(Picture1, UsesExactlyTheFiveFlatColours) {
  std::set<Rgb> used;
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) used.insert(pic->rgbAt(x, y));
  // Comparing sets catches a missing colour as well as an extra one, while table entries that no
  // pixel uses do not matter.
  const std::set<Rgb> want = {{0, 0, 0}, {255, 255, 255}, {120, 193, 237}, {234, 46, 38}, {96, 165, 110}};
  EXPECT_EQ(used, want);
}

TEST_F(Picture1, DrawingFillsExactlyItsBox) { EXPECT_EQ(pic->inkBox(), (Box{11, 7, 129, 224})); }

TEST_F(Picture1, BelowThePanelOnlyOneThinWhiteLineContinues) {
  const auto box = pic->inkBox();
  ASSERT_TRUE(box);
  const Rgb white{255, 255, 255};
  // Collects the columns in ascending order, which the front() and back() arithmetic below depends
  // on.
  auto columns = [&](int y, bool whiteOnly) {
    std::vector<int> xs;
    for (int x = 0; x < pic->width; ++x)
      if (pic->ink(x, y) && (!whiteOnly || pic->rgbAt(x, y) == white)) xs.push_back(x);
    return xs;
  };
  // A distance of one column still counts as touching, so the line may run diagonally.
  auto touches = [](const std::vector<int>& a, const std::vector<int>& b) {
    return std::any_of(a.begin(), a.end(), [&](int xa) {
      return std::any_of(b.begin(), b.end(), [&](int xb) { return std::abs(xa - xb) <= 1; });
    });
  };
  // The line has to come out of the figure: it starts next to white on
  // the panel's last visible row.
  std::vector<int> prev = columns(kPanelRows - 1, true);
  // With the box ending at row 224, this walks the 16 rows 209 to 224.
  for (int y = kPanelRows; y <= box->y1; ++y) {
    const std::vector<int> xs = columns(y, false);
    // Has to be an assertion that stops the test, since front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(xs.empty()) << "row " << y << " is empty inside the ink box";
    for (int x : xs) EXPECT_EQ(pic->rgbAt(x, y), white) << "x " << x << " y " << y;
    EXPECT_LE(xs.size(), 3u) << "row " << y << " is not a thin line";
    // Columns 60, 61, 62 span 3 and number 3; columns 60 and 62 also span 3 but number 2, which
    // betrays the gap.
    EXPECT_EQ(xs.back() - xs.front() + 1, static_cast<int>(xs.size())) << "row " << y << " has more than one run";
    EXPECT_TRUE(touches(prev, xs)) << "line breaks between rows " << y - 1 << " and " << y;
    prev = xs;
  }
}

// ---------------------------------------------------------------------------
// picture2: the dedication

constexpr int kShades = 25;

class Picture2 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { pic = load("picture2.gif"); }
  // The table size is checked here because the ramp test reads entries 0 to 255 without a bounds
  // check.
  void SetUp() override { ASSERT_TRUE(pic && pic->palette.size() == 256 && !pic->indices.empty()); }
  static inline std::optional<Decoded> pic;
};

TEST_F(Picture2, TableIsARedRampThenWhite) {
  for (int i = 0; i < 256; ++i) {
    // Adding 12, half the divisor, rounds to the nearest: entry 1 is 267 / 24 = 11, entry 12 is
    // 128 and entry 24 is 255. Entry 0 comes out black, which makes it the background for ink().
    const Rgb want = i < kShades ? Rgb{(255 * i + 12) / 24, 0, 0} : Rgb{255, 255, 255};
    EXPECT_EQ(pic->palette[i], want) << "entry " << i;
  }
}

// Counts indices rather than colours, because the white entries 25 to 255 all look alike.
TEST_F(Picture2, EveryShadeIsUsedAndNothingElse) {
  std::array<int, 256> count{};
  for (std::uint8_t v : pic->indices) ++count[v];
  for (int i = 0; i < 256; ++i) {
    if (i < kShades)
      EXPECT_GT(count[i], 0) << "shade " << i << " unused";
    else
      EXPECT_EQ(count[i], 0) << "entry " << i << " used";
  }
}

TEST_F(Picture2, TextFillsItsRowsAndTheMiddleLineSpansTheWidth) {
  const auto box = pic->inkBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->y0, 32);
  EXPECT_EQ(box->y1, 103);
  EXPECT_LE(box->x0, 2);
  EXPECT_GE(box->x1, 285);
  // The ink touching either side belongs to the second of three lines,
  // which sits in the middle of the text block, not its top or bottom.
  const int third = (box->y1 - box->y0 + 1) / 3;
  // Rows 32 to 103 make 72, so a third is 24 and ink in the outermost columns must lie in rows 56
  // to 79.
  for (int x : {box->x0, box->x1})
    for (int y = 0; y < pic->height; ++y)
      if (pic->ink(x, y)) {
        EXPECT_GE(y, box->y0 + third) << "x " << x;
        EXPECT_LE(y, box->y1 - third) << "x " << x;
      }
  // Roughly centred: equal margins, give or take a couple of pixels.
  EXPECT_LE(std::abs(box->x0 - (pic->width - 1 - box->x1)), 3);
}

}  // namespace
