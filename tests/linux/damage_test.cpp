#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <span>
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

// The pixels of a row from x0 to x1.
std::vector<PixelPoint> Row(int x0, int x1, int y) {
  std::vector<PixelPoint> row;
  for (int x = x0; x <= x1; ++x) row.push_back({x, y});
  return row;
}

TEST(Damage, RunsAndColumnsOfChangedPixelsBecomeOneRectangleEach) {
  // A row whose box with one more pixel takes more than a rectangle costs.
  constexpr int kWide = static_cast<int>(host::wayland::kRectCost) + 2;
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
      {"a run of another width under a rectangle joins it", {{0xFFFFFF, {{1, 1}, {2, 1}, {1, 2}}}}, {{1, 1, 2, 2}}},
      {"a round drop's rows of one, three and one pixels are its box",
       {{0xFFFFFF, {{5, 0}, {4, 1}, {5, 1}, {6, 1}, {5, 2}}}},
       {{4, 0, 3, 3}}},
      {"a pixel under a long row stays apart: their box would be mostly unchanged",
       {{0xFFFFFF, Row(0, kWide - 1, 0)}, {0x000000, {{0, 1}}}},
       {{0, 0, kWide, 1}, {0, 1, 1, 1}}},
      {"a run beside the one above, not under it, stays apart",
       {{0xFFFFFF, {{1, 1}, {3, 2}}}},
       {{1, 1, 1, 1}, {3, 2, 1, 1}}},
      {"a skipped row starts again", {{0xFFFFFF, {{4, 1}, {4, 3}}}}, {{4, 1, 1, 1}, {4, 3, 1, 1}}},
      {"a column of three under a row's other run",
       {{0xFFFFFF, {{0, 0}, {5, 0}, {5, 1}, {5, 2}}}},
       {{0, 0, 1, 1}, {5, 0, 1, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DamageFor(c.changes), c.rects) << c.what;
}

// Scattered drops, from a tick's worth to many more: every changed pixel is
// covered, and the rectangles never exceed the limit; under it they cover
// nothing else.
TEST(Damage, CoversEveryChangedPixelInAtMostTheLimit) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 1919);
  std::uniform_int_distribution<int> y(0, 1079);
  host::wayland::DamageRects reused;  // as the painter keeps it, from one tick to the next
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
    const std::span<const PixelRect> again = reused.For(changes);
    EXPECT_EQ(std::vector<PixelRect>(again.begin(), again.end()), rects) << drops << " drops, arrays reused";
    if (drops * 2 > host::wayland::kMaxStaleRects) continue;
    const std::vector<PixelRect> exact = DamageFor(changes, host::wayland::kMaxStaleRects);
    EXPECT_EQ(Area(exact), static_cast<long>(changed.size())) << drops << " drops, as copied into a buffer";
  }
}

TEST(Damage, BeyondTheLimitOnlyRectanglesNearOneAnotherAreJoined) {
  std::vector<PixelRect> to{{0, 0, 1, 1}};
  const std::vector<PixelRect> more{{1000, 20, 2, 2}};
  host::wayland::AddDamage(to, more, 2);
  EXPECT_EQ(to, (std::vector<PixelRect>{{0, 0, 1, 1}, {1000, 20, 2, 2}}));
  const std::vector<PixelRect> near{{5, 30, 1, 1}};
  host::wayland::AddDamage(to, near, 2);
  EXPECT_EQ(to, (std::vector<PixelRect>{{0, 0, 6, 31}, {1000, 20, 2, 2}})) << "the far one is left as it was";
}

// The painter's turns played out on a small picture: changes, commits and the
// compositor's releases in a random order. Whenever a buffer goes out, once its
// stale rectangles are copied it shows the picture exactly, and every pixel
// that differs from what the compositor showed before lies in the damage sent.
TEST(BufferTurns, EveryBufferSentShowsThePictureAndItsChangesAreDamaged) {
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  const auto at = [](int x, int y) { return static_cast<std::size_t>(y * kWidth + x); };
  std::mt19937 random(11);
  std::uniform_int_distribution<int> x(0, kWidth - 1);
  std::uniform_int_distribution<int> y(0, kHeight - 1);
  std::uniform_int_distribution<int> action(0, 9);
  std::vector<int> picture(kWidth * kHeight, 0);
  std::vector<std::vector<int>> buffers(host::wayland::BufferTurns::kBuffers, std::vector<int>(picture.size(), -1));
  std::vector<int> shown(picture.size(), -1);  // what the compositor shows
  host::wayland::BufferTurns turns;
  turns.Reset({0, 0, kWidth, kHeight});
  host::wayland::DamageRects damage;
  int sent = 0;
  int waited = 0;
  for (int step = 0; step < 5000; ++step) {
    const int what = action(random);
    if (what < 5) {  // a routine's net change, then an attempt to commit it
      ColourChange change{0xFFFFFF, {}};
      const int pixels = 1 + x(random) % 12;
      for (int i = 0; i < pixels; ++i) change.points.push_back({x(random), y(random)});
      std::sort(change.points.begin(), change.points.end(),
                [](const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
      for (const PixelPoint& p : change.points) picture[at(p.x, p.y)] = step;
      const std::vector<ColourChange> changes{change};
      turns.Changed(damage.For(changes));
    } else if (what < 8) {  // the compositor lets go of one it holds
      const std::size_t which = static_cast<std::size_t>(x(random)) % host::wayland::BufferTurns::kBuffers;
      turns.Released(which);
    }
    const std::optional<std::size_t> next = turns.Next();
    if (!next) {
      waited += turns.Pending().empty() ? 0 : 1;
      continue;
    }
    ASSERT_FALSE(turns.held(*next));
    std::vector<int>& buffer = buffers[*next];
    for (const PixelRect& r : turns.Stale(*next)) {
      for (int yy = r.y; yy < r.y + r.height; ++yy) {
        for (int xx = r.x; xx < r.x + r.width; ++xx) buffer[at(xx, yy)] = picture[at(xx, yy)];
      }
    }
    ASSERT_EQ(buffer, picture) << "step " << step;
    const std::span<const PixelRect> committed = turns.Pending();
    const std::vector<PixelRect> pending(committed.begin(), committed.end());
    for (int yy = 0; yy < kHeight; ++yy) {
      for (int xx = 0; xx < kWidth; ++xx) {
        if (buffer[at(xx, yy)] != shown[at(xx, yy)]) {
          ASSERT_TRUE(Covered(pending, {xx, yy})) << "step " << step;
        }
      }
    }
    shown = buffer;
    turns.Sent(*next);
    ++sent;
  }
  EXPECT_GT(sent, 1000);
  EXPECT_GT(waited, 100) << "the case of both buffers held came up";
}

// Rain while the compositor holds both buffers: each tick's drops, erased and
// drawn a step lower, wait together for the next commit. Joined down to the
// limit, the rectangles stay near the drops: the black between them, above and
// below in the same columns, is not sent.
TEST(BufferTurns, TicksThatWaitedAreJoinedNearTheDropsOnly) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 800;
  constexpr int kDrops = 50;
  constexpr int kStep = 33;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(1, kWidth - 2);
  std::uniform_int_distribution<int> y(1, kHeight - 2);
  const auto drop = [](ColourChange& change, PixelPoint centre) {
    for (const PixelPoint d :
         {PixelPoint{0, -1}, PixelPoint{-1, 0}, PixelPoint{0, 0}, PixelPoint{1, 0}, PixelPoint{0, 1}})
      change.points.push_back({centre.x + d.x, centre.y + d.y});
  };
  std::vector<PixelPoint> drops;
  for (int i = 0; i < kDrops; ++i) drops.push_back({x(random), y(random)});
  host::wayland::BufferTurns turns;
  turns.Reset({0, 0, kWidth, kHeight});
  turns.Sent(0);
  turns.Sent(1);
  host::wayland::DamageRects damage;
  std::set<std::pair<int, int>> changed;
  for (int tick = 1; tick <= 4; ++tick) {
    std::vector<ColourChange> changes{{0x000000, {}}, {0xFFFFFF, {}}};
    for (PixelPoint& at : drops) {
      drop(changes[0], at);
      at.y = (at.y + kStep) % (kHeight - 1);
      drop(changes[1], at);
    }
    for (const ColourChange& change : changes) {
      for (const PixelPoint& p : change.points) changed.insert({p.x, p.y});
    }
    turns.Changed(damage.For(changes, host::wayland::kMaxStaleRects));
    const std::span<const PixelRect> pending = turns.Pending();
    const std::vector<PixelRect> sent(pending.begin(), pending.end());
    EXPECT_LE(sent.size(), host::wayland::kMaxDamageRects) << tick << " ticks";
    for (const auto& [px, py] : changed) ASSERT_TRUE(Covered(sent, {px, py})) << tick << " ticks";
    // A tick's drops are less than a thousandth of the picture; joined, a
    // few ticks' are still a small share of it.
    EXPECT_LE(Area(sent), tick * kWidth * kHeight / 50) << tick << " ticks";
  }
}

// A commit sends each drop's erased and drawn places as one rectangle, as a
// compositor redraws a few black pixels more cheaply than it takes one more
// rectangle; drops far apart, and a long row far from a pixel, stay apart.
TEST(BufferTurns, ACommitJoinsRectanglesWhereTheirBoxCostsLittle) {
  constexpr int kWide = static_cast<int>(host::wayland::kRectCost) + 2;
  struct Case {
    const char* what;
    std::vector<PixelRect> changed;
    std::vector<PixelRect> sent;
  };
  const Case cases[] = {
      {"a drop erased and drawn 30 rows lower", {{10, 10, 3, 3}, {10, 43, 3, 3}}, {{10, 10, 3, 36}}},
      {"drops far apart in a row", {{10, 10, 3, 3}, {900, 10, 3, 3}}, {{10, 10, 3, 3}, {900, 10, 3, 3}}},
      {"a drop far below another", {{10, 10, 1, 1}, {10, 10 + kWide, 1, 1}}, {{10, 10, 1, 1}, {10, 10 + kWide, 1, 1}}},
      {"a long row and a pixel in the row below", {{0, 0, kWide, 1}, {0, 1, 1, 1}}, {{0, 0, kWide, 1}, {0, 1, 1, 1}}},
      {"the rectangles of a later tick higher up",
       {{10, 43, 3, 3}, {10, 10, 3, 3}, {900, 10, 3, 3}},
       {{10, 10, 3, 36}, {900, 10, 3, 3}}},
  };
  for (const Case& c : cases) {
    host::wayland::BufferTurns turns;
    turns.Reset({0, 0, 1920, 2000});
    turns.Sent(0);
    turns.Changed(c.changed);
    const std::span<const PixelRect> sent = turns.Pending();
    std::vector<PixelRect> got(sent.begin(), sent.end());
    std::sort(got.begin(), got.end(), [](const PixelRect& a, const PixelRect& b) {
      return std::pair{a.y, a.x} < std::pair{b.y, b.x};
    });
    EXPECT_EQ(got, c.sent) << c.what;
  }
}

TEST(BufferTurns, NothingIsSentWhenNothingChanged) {
  host::wayland::BufferTurns turns;
  turns.Reset({0, 0, 10, 10});
  ASSERT_EQ(turns.Next(), std::optional<std::size_t>(0));
  turns.Sent(0);
  EXPECT_EQ(turns.Next(), std::nullopt) << "no change since the last commit";
  turns.Changed({});
  EXPECT_EQ(turns.Next(), std::nullopt) << "a routine that changed nothing";
  const std::vector<PixelRect> one{{2, 2, 1, 1}};
  turns.Changed(one);
  EXPECT_EQ(turns.Next(), std::optional<std::size_t>(1)) << "the one the compositor does not hold";
}

}  // namespace
