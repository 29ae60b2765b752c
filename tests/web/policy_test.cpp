// The browser backend's arithmetic: the twips in a device pixel at each device
// pixel ratio, the buttons, and the tiles that cover the surface.
#include "host/web/policy.h"

#include <gtest/gtest.h>

#include <utility>

namespace host::web {
namespace {

TEST(WebPolicy, TwipsPerPixelFromTheRatioRoundedToAWholeDpi) {
  const std::pair<double, double> cases[] = {
      {1.0, 15.0},          // 96 dpi
      {1.25, 12.0},         // 120 dpi
      {1.5, 10.0},          // 144 dpi
      {2.0, 7.5},           // 192 dpi
      {1.1, 1440.0 / 106},  // 105.6 dpi rounds up
      {0.9, 1440.0 / 86},   // 86.4 dpi rounds down
  };
  for (const auto& [ratio, twips] : cases) EXPECT_DOUBLE_EQ(TwipsPerPixelForRatio(ratio), twips) << ratio;
}

TEST(WebPolicy, CssAndDevicePixels) {
  EXPECT_EQ(ToDevicePixels(1280, 1.25), 1600);
  EXPECT_EQ(ToDevicePixels(1366, 1.25), 1708);  // 1707.5 to the nearest
  EXPECT_EQ(ToDevicePixels(720, 1.0), 720);
  EXPECT_DOUBLE_EQ(ToCssPixels(1600, 1.25), 1280.0);
}

TEST(WebPolicy, TheBrowsersDevicePixelsWhereTheyAgreeWithTheCssSize) {
  struct Case {
    double css;
    double ratio;
    int reported;
    int expected;
  };
  const Case cases[] = {
      {1282.390625, 1.25, 1603, 1603},  // a real scale: the layout's own count
      {1282.0, 1.25, 1602, 1602},       // 1602.5 would round up: the layout counts one fewer
      {1280.0, 1.25, 1280, 1600},       // an emulated scale reports CSS pixels
      {1280.0, 1.25, -1, 1600},         // nothing reported
      {633.0, 1.0, 633, 633},          {633.0, 3.0, 1899, 1899},
      {633.0, 3.0, 1901, 1899},  // two pixels off is no count of this length
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewportDevicePixels(c.css, c.ratio, c.reported), c.expected) << c.css << " x " << c.ratio;
  }
}

TEST(WebPolicy, MainAndSecondaryButtonsClick) {
  EXPECT_EQ(ButtonOf(0), Button::Left);
  EXPECT_EQ(ButtonOf(2), Button::Right);
  for (const int other : {1, 3, 4, -1}) EXPECT_EQ(ButtonOf(other), Button::Other) << other;
}

TEST(WebPolicy, TilesCoverTheSurfaceOnceEach) {
  const std::pair<int, int> sizes[] = {{1280, 720}, {1600, 900}, {1, 1}, {129, 127}, {1920, 1080}};
  constexpr int kSide = 128;
  for (const auto& [width, height] : sizes) {
    const std::vector<PixelRect> tiles = Tiles(width, height, kSide);
    long covered = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const PixelRect& tile = tiles[i];
      covered += static_cast<long>(tile.width) * tile.height;
      EXPECT_LE(tile.x + tile.width, width);
      EXPECT_LE(tile.y + tile.height, height);
      // Every pixel's tile, as the painter finds it, is the one that holds it.
      for (const auto& [dx, dy] : {std::pair{0, 0}, {tile.width - 1, tile.height - 1}}) {
        EXPECT_EQ(TileOf(tile.x + dx, tile.y + dy, width, kSide), static_cast<int>(i));
      }
    }
    EXPECT_EQ(covered, static_cast<long>(width) * height) << width << "x" << height;
  }
  EXPECT_TRUE(Tiles(0, 720, kSide).empty());
}

TEST(WebPolicy, CanvasBytesAreRgbaInMemoryOrder) {
  EXPECT_EQ(CanvasBytes(0x00000000U), 0xFF000000U);
  EXPECT_EQ(CanvasBytes(0x00FFFFFFU), 0xFFFFFFFFU);
  EXPECT_EQ(CanvasBytes(0x000000FFU), 0xFF0000FFU);  // red is the first byte
  EXPECT_EQ(CanvasBytes(0x80000007U), 0xFF000007U);  // only a resolved colour is ever painted
}

TEST(WebPolicy, APageHasNoColourScheme) {
  EXPECT_EQ(SystemColour(7), 0x000000U);  // menu text, Picture2's BackColor
  EXPECT_EQ(SystemColour(6), 0x000000U);  // the window frame
}

}  // namespace
}  // namespace host::web
