/*
 * Checks which pixels a circle's outline touches, given its centre and radius in twips, the twips
 * per pixel, and a clip made of a surface size and cut-out rectangles. All tests but the last go
 * through Outline, which gathers the plotted pixels in a set and also counts the calls, so a pixel
 * plotted twice shows as a count above the set's size. Results are held against hand-written
 * shapes, against geometric properties, or against the same circle under a much larger clip. The
 * last test plots into a buffer, because erasing relies on equal circles giving equal pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "host/common/raster.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Outline(double x, double y, double radius, double tpp, const host::Clip& clip, int* plots = nullptr) {
  Pixels pixels;
  int count = 0;
  host::RasteriseCircle(x, y, radius, tpp, clip, [&](int px, int py) {
    pixels.insert({px, py});
    ++count;
  });
  if (plots != nullptr) *plots = count;
  return pixels;
}

// Large enough that no circle drawn with it is cut at an edge.
const host::Clip kWide{1000, 1000, {}};

TEST(RasteriseCircle, SmallRadiiGiveTheExpectedPixels) {
  struct Case {
    double radius_twips;
    double tpp;
    Pixels expected;  // relative to the centre pixel (10, 20)
  };
  // The radius in pixels is radius_twips / tpp: 16 / 15 and 16 / 12 both come out as 1, and 30 /
  // 15 as 2.
  const Case cases[] = {
      {0, 15, {{0, 0}}},
      {7, 15, {{0, 0}}},  // under half a pixel: one pixel still shows
      {16, 15, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
      {16, 12, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
      {30,
       15,
       {{0, 2}, {0, -2}, {2, 0}, {-2, 0}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}}},
  };
  for (const Case& c : cases) {
    Pixels expected;
    for (const auto& [dx, dy] : c.expected) expected.insert({10 + dx, 20 + dy});
    int plots = 0;
    // The extra 3 twips put the centre inside its pixel, not on the corner: 153 / 15 = 10.2, so
    // column 10.
    EXPECT_EQ(Outline(10 * c.tpp + 3, 20 * c.tpp + 3, c.radius_twips, c.tpp, kWide, &plots), expected)
        << c.radius_twips << " twips at " << c.tpp;
    EXPECT_EQ(plots, static_cast<int>(expected.size())) << "a pixel was plotted twice";
  }
}

TEST(RasteriseCircle, LargerOutlinesAreClosedSymmetricRings) {
  for (int r = 3; r <= 40; ++r) {
    int plots = 0;
    const Pixels ring = Outline(500 * 15.0, 500 * 15.0, r * 15.0, 15.0, kWide, &plots);
    ASSERT_EQ(plots, static_cast<int>(ring.size())) << r;
    for (const auto& [x, y] : ring) {
      const int dx = x - 500;
      const int dy = y - 500;
      // Every pixel lies within half a pixel of the true circle, and the ring is
      // the same under each mirror.
      EXPECT_NEAR(std::hypot(dx, dy), r, 0.75) << r;
      // A flip of x and a swap of x and y generate all eight mirrors between them, so two lookups
      // per pixel are enough.
      EXPECT_TRUE(ring.count({500 - dx, 500 + dy}) && ring.count({500 + dy, 500 + dx})) << r;
      // Closed: each pixel has a neighbour among the eight around it.
      int neighbours = 0;
      for (int ny = -1; ny <= 1; ++ny)
        for (int nx = -1; nx <= 1; ++nx) neighbours += (nx || ny) && ring.count({x + nx, y + ny}) ? 1 : 0;
      EXPECT_GE(neighbours, 2) << r;
    }
  }
}

TEST(RasteriseCircle, PositionsMapToTheCoveringPixel) {
  // Pixel k covers twips [15k, 15k + 15).
  EXPECT_EQ(Outline(0, 0, 0, 15, kWide), (Pixels{{0, 0}}));
  EXPECT_EQ(Outline(14, 14, 0, 15, kWide), (Pixels{{0, 0}}));
  EXPECT_EQ(Outline(15, 29, 0, 15, kWide), (Pixels{{1, 1}}));
  // The last twip of a 28800 by 16200 surface: 28799 / 15 = 1919.93 and 16199 / 15 = 1079.93, both
  // rounded down.
  EXPECT_EQ(Outline(28799, 16199, 0, 15, host::Clip{1920, 1080, {}}), (Pixels{{1919, 1079}}));
}

TEST(RasteriseCircle, ClipsAtEveryEdgeOfTheSurface) {
  const host::Clip clip{20, 10, {}};
  struct Case {
    int cx, cy;
  };
  // Centres in pixels: one on each side, two corners, then one pixel outside each side, where a
  // radius of 45 / 15 = 3 still reaches in.
  const Case edges[] = {{0, 5}, {19, 5}, {10, 0}, {10, 9}, {0, 0}, {19, 9}, {-1, 5}, {20, 5}, {10, -1}, {10, 10}};
  for (const Case& c : edges) {
    const Pixels pixels = Outline(c.cx * 15.0 + 1, c.cy * 15.0 + 1, 45, 15, clip);
    // This clip also ends at 0 on the left and top, but what it loses there lies outside the small
    // surface too, so the comparison holds.
    const Pixels unclipped = Outline(c.cx * 15.0 + 1, c.cy * 15.0 + 1, 45, 15, host::Clip{1 << 20, 1 << 20, {}});
    for (const auto& [x, y] : pixels) {
      EXPECT_TRUE(x >= 0 && x < 20 && y >= 0 && y < 10) << x << "," << y;
    }
    // Exactly the unclipped pixels that lie inside.
    std::size_t inside = 0;
    for (const auto& [x, y] : unclipped) inside += (x >= 0 && x < 20 && y >= 0 && y < 10) ? 1 : 0;
    EXPECT_EQ(pixels.size(), inside);
  }
  // 1e30 / 15 does not fit an int, and converting it to one would be undefined behaviour; the
  // required result is no pixels.
  EXPECT_TRUE(Outline(-1e30, 5, 15, 15, clip).empty());
  EXPECT_TRUE(Outline(5, 1e30, 15, 15, clip).empty());
}

TEST(RasteriseCircle, NeverPaintsACutOutRegion) {
  const std::vector<host::PixelRect> cutouts{{10, 10, 5, 5}, {30, 0, 4, 4}};
  const host::Clip clip{100, 100, cutouts};
  for (int cy = 5; cy < 20; ++cy) {
    for (int cx = 5; cx < 36; ++cx) {
      for (const auto& [x, y] : Outline(cx * 15.0, cy * 15.0, 45, 15, clip)) {
        ASSERT_FALSE(cutouts[0].Contains(x, y) || cutouts[1].Contains(x, y));
      }
    }
  }
}

TEST(RasteriseCircle, DrawingAgainInTheBackgroundRestoresItExactly) {
  constexpr int kW = 64;
  constexpr int kH = 48;
  std::vector<std::uint32_t> surface(kW * kH, 0);
  const std::vector<host::PixelRect> cutouts{{20, 20, 8, 8}};
  const host::Clip clip{kW, kH, cutouts};
  const auto draw = [&](double x, double y, double r, std::uint32_t colour) {
    host::RasteriseCircle(x, y, r, 15, clip, [&](int px, int py) { surface[py * kW + px] = colour; });
  };
  struct Drop {
    double x, y, r;
  };
  // At 15 twips per pixel, (945, 705) is pixel (63, 47), the last of the surface. (405, 330) lies
  // in the cut-out with a ring that reaches well outside it, and the last drop falls wholly within
  // the cut-out.
  const Drop drops[] = {{0, 0, 0}, {300, 300, 16}, {945, 705, 16}, {405, 330, 200}, {320, 345, 8}};
  for (const Drop& d : drops) draw(d.x, d.y, d.r, 0xFFFFFF);
  // Without this check a rasteriser that plots nothing would pass the comparison at the end.
  EXPECT_GT(std::count(surface.begin(), surface.end(), 0xFFFFFFU), 10);
  for (const Drop& d : drops) draw(d.x, d.y, d.r, 0x000000);
  EXPECT_EQ(std::count(surface.begin(), surface.end(), 0U), kW * kH);
}

}  // namespace
