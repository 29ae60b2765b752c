#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "host/wayland/damage.h"

namespace {

using host::ColourChange;
using host::PixelPoint;
using host::PixelRect;
using host::wayland::DamageFor;

bool Covered(const std::vector<PixelRect>& rects, const PixelPoint& p) {
  return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) { return r.Contains(p.x, p.y); });
}

long Area(const std::vector<PixelRect>& rects) {
  long area = 0;
  for (const PixelRect& r : rects) area += static_cast<long>(r.width) * r.height;
  return area;
}

TEST(Damage, RunsAndColumnsOfChangedPixelsBecomeOneRectangleEach) {
  struct Case {
    const char* what;
    std::vector<ColourChange> changes;
    std::vector<PixelRect> rects;
  };
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one pixel", {{0xFFFFFF, {{5, 7}}}}, {{5, 7, 1, 1}}},
      {"a run in a row", {{0xFFFFFF, {{5, 7}, {6, 7}, {7, 7}}}}, {{5, 7, 3, 1}}},
      {"a drop moving down a pixel: erased above, drawn below",
       {{0x000000, {{9, 3}}}, {0xFFFFFF, {{9, 4}}}},
       {{9, 3, 1, 2}}},
      {"two colours side by side are one run", {{0x000000, {{1, 1}}}, {0xFFFFFF, {{2, 1}}}}, {{1, 1, 2, 1}}},
      {"a gap splits a row", {{0xFFFFFF, {{1, 1}, {3, 1}}}}, {{1, 1, 1, 1}, {3, 1, 1, 1}}},
      {"runs of other widths stay apart", {{0xFFFFFF, {{1, 1}, {2, 1}, {1, 2}}}}, {{1, 1, 2, 1}, {1, 2, 1, 1}}},
      {"a skipped row starts again", {{0xFFFFFF, {{4, 1}, {4, 3}}}}, {{4, 1, 1, 1}, {4, 3, 1, 1}}},
      {"a column of three under a row's other run",
       {{0xFFFFFF, {{0, 0}, {5, 0}, {5, 1}, {5, 2}}}},
       {{0, 0, 1, 1}, {5, 0, 1, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DamageFor(c.changes), c.rects) << c.what;
}

// A tick's worth of scattered drops: every changed pixel is covered, and the
// rectangles never exceed the limit; under the limit they cover nothing else.
TEST(Damage, CoversEveryChangedPixelInAtMostTheLimit) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 1919);
  std::uniform_int_distribution<int> y(0, 1079);
  for (const std::size_t drops : {10U, 60U, 300U, 2000U}) {
    std::vector<ColourChange> changes{{0x000000, {}}, {0xFFFFFF, {}}};
    std::set<std::pair<int, int>> changed;
    for (std::size_t i = 0; i < drops; ++i) {
      const PixelPoint at{x(random), y(random)};
      changes[0].points.push_back(at);
      changes[1].points.push_back({at.x, at.y + 1});
      changed.insert({at.x, at.y});
      changed.insert({at.x, at.y + 1});
    }
    for (ColourChange& change : changes) {
      std::sort(change.points.begin(), change.points.end(),
                [](const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    }
    const std::vector<PixelRect> rects = DamageFor(changes);
    EXPECT_LE(rects.size(), host::wayland::kMaxDamageRects) << drops;
    for (const ColourChange& change : changes) {
      for (const PixelPoint& p : change.points)
        ASSERT_TRUE(Covered(rects, p)) << drops << " drops: " << p.x << "," << p.y;
    }
    const std::vector<PixelRect> exact = DamageFor(changes, 100000);
    EXPECT_EQ(Area(exact), static_cast<long>(changed.size())) << drops << " drops, with no limit";
  }
}

TEST(Damage, AddedBeyondTheLimitBecomesOneBoundingBox) {
  std::vector<PixelRect> to{{0, 0, 1, 1}};
  const std::vector<PixelRect> more{{10, 20, 2, 2}};
  host::wayland::AddDamage(to, more, 2);
  EXPECT_EQ(to, (std::vector<PixelRect>{{0, 0, 1, 1}, {10, 20, 2, 2}}));
  const std::vector<PixelRect> third{{5, 30, 1, 1}};
  host::wayland::AddDamage(to, third, 2);
  EXPECT_EQ(to, (std::vector<PixelRect>{{0, 0, 12, 31}}));
}

}  // namespace
