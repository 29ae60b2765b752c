// The Windows picture decoder: the first frame of a GIF from memory, placed on
// the logical screen, each pixel in its palette entry's colour; anything that is
// not a whole GIF is refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/image.h"

namespace {

using Bytes = std::vector<unsigned char>;
using host::Colour;

// Colours as the pictures' palettes hold them: red, green, blue.
struct Rgb {
  unsigned char r, g, b;
};

constexpr Colour ToColour(Rgb c) { return c.r | (c.g << 8U) | (c.b << 16U); }

void Put16(Bytes& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// LZW data that any decoder reads back: a clear code before every pixel keeps
// every code at the starting width, so each pixel is its own code.
Bytes Lzw(const std::vector<int>& indices, int min_code_size) {
  const int clear = 1 << min_code_size;
  const int width = min_code_size + 1;
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  const auto emit = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(static_cast<unsigned char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (const int index : indices) emit(clear), emit(index);
  emit(clear + 1);
  if (bits > 0) data.push_back(static_cast<unsigned char>(acc & 0xFF));
  Bytes blocks{static_cast<unsigned char>(min_code_size)};
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    blocks.push_back(static_cast<unsigned char>(n));
    blocks.insert(blocks.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  blocks.push_back(0);
  return blocks;
}

void PutTable(Bytes& out, const std::vector<Rgb>& table) {
  for (const Rgb& c : table) out.insert(out.end(), {c.r, c.g, c.b});
}

// A GIF of one frame; table sizes must be powers of two from 4.
struct Gif {
  int screen_width = 0, screen_height = 0;
  std::vector<Rgb> global;  // empty: none
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<Rgb> local;  // empty: none
  std::vector<int> indices;
  bool transparent_index_0 = false;

  [[nodiscard]] Bytes Write() const {
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, screen_width), Put16(out, screen_height);
    out.push_back(global.empty() ? 0x70 : static_cast<unsigned char>(0xF0 | (SizeBits(global) - 1)));
    out.insert(out.end(), {0, 0});
    PutTable(out, global);
    if (transparent_index_0) out.insert(out.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 0, 0});
    out.push_back(0x2C);
    Put16(out, left), Put16(out, top), Put16(out, width), Put16(out, height);
    out.push_back(local.empty() ? 0 : static_cast<unsigned char>(0x80 | (SizeBits(local) - 1)));
    PutTable(out, local);
    const Bytes data = Lzw(indices, SizeBits(local.empty() ? global : local));
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
  }

  static int SizeBits(const std::vector<Rgb>& table) {
    int bits = 1;
    while ((1U << bits) < table.size()) ++bits;
    return bits;
  }
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kOdd{12, 34, 56};

struct Good {
  std::string name;
  Gif gif;
  int width, height;
  std::vector<Colour> pixels;
};

// Test names show the case, not its bytes.
void PrintTo(const Good& c, std::ostream* os) { *os << c.name; }

class DecodeGif : public testing::TestWithParam<Good> {};

TEST_P(DecodeGif, GivesTheFirstFrameOnItsScreen) {
  const Bytes file = GetParam().gif.Write();
  host::Image image;
  std::string error;
  ASSERT_TRUE(host::DecodeGif(file, image, error)) << error;
  EXPECT_EQ(image.width, GetParam().width);
  EXPECT_EQ(image.height, GetParam().height);
  EXPECT_EQ(image.pixels, GetParam().pixels);
}

const Colour R = ToColour(kRed), G = ToColour(kGreen), B = ToColour(kBlue), W = ToColour(kWhite), O = ToColour(kOdd),
             K = 0;

INSTANTIATE_TEST_SUITE_P(
    Win32, DecodeGif,
    testing::Values(Good{"GlobalTable",
                         {3, 2, {kRed, kGreen, kBlue, kWhite}, 0, 0, 3, 2, {}, {0, 1, 2, 3, 2, 1}},
                         3,
                         2,
                         {R, G, B, W, B, G}},
                    Good{"LocalTableWinsOverGlobal",
                         {2, 1, {kRed, kRed, kRed, kRed}, 0, 0, 2, 1, {kOdd, kBlue, kGreen, kWhite}, {0, 1}},
                         2,
                         1,
                         {O, B}},
                    Good{"FrameSmallerThanScreenIsPlacedBlackAround",
                         {3, 3, {kRed, kGreen, kBlue, kWhite}, 1, 1, 2, 1, {}, {3, 0}},
                         3,
                         3,
                         {K, K, K, K, W, R, K, K, K}},
                    Good{"TransparentEntryKeepsItsColour",
                         {2, 1, {kOdd, kGreen, kBlue, kWhite}, 0, 0, 2, 1, {}, {0, 1}, true},
                         2,
                         1,
                         {O, G}}),
    [](const testing::TestParamInfo<Good>& test) { return test.param.name; });

struct Bad {
  std::string name;
  Bytes file;
};

// Test names show the case, not its bytes.
void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

class RefuseGif : public testing::TestWithParam<Bad> {};

TEST_P(RefuseGif, SaysWhy) {
  host::Image image;
  std::string error;
  EXPECT_FALSE(host::DecodeGif(GetParam().file, image, error));
  EXPECT_FALSE(error.empty());
}

Bytes Truncated() {
  Bytes file = Gif{2, 1, {kRed, kGreen, kBlue, kWhite}, 0, 0, 2, 1, {}, {0, 1}}.Write();
  file.resize(20);
  return file;
}

// The signature of a PNG file, which WIC would decode if it were not held to GIF.
const Bytes kPngStart{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};

INSTANTIATE_TEST_SUITE_P(Win32, RefuseGif,
                         testing::Values(Bad{"Empty", {}}, Bad{"NotAPicture", {'h', 'e', 'l', 'l', 'o'}},
                                         Bad{"Png", kPngStart}, Bad{"Truncated", Truncated()}),
                         [](const testing::TestParamInfo<Bad>& test) { return test.param.name; });

}  // namespace
