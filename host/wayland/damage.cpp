#include "host/wayland/damage.h"

#include <algorithm>

namespace host::wayland {
namespace {

constexpr PixelRect Bounds(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x);
  const int y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.width, b.x + b.width);
  const int y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

constexpr long Area(const PixelRect& r) { return static_cast<long>(r.width) * r.height; }

// Rectangles joined into their bounding box wherever the box takes no more
// than kRectCost pixels beyond the two: the rows of one drop, erased and drawn
// a step further, become one rectangle, and drops far apart stay apart. Taken
// in row order of their tops, a box only ever grows down to what lies near its
// bottom; the rectangles of several ticks come one tick after another, and a
// later tick's drop high up would otherwise join a box far below it.
//
// A box that ends g rows above a rectangle's top would take at least g times
// its width in black to join it, and every later rectangle starts lower still:
// once that passes the cost the box is closed, moved out of the ones looked at.
void JoinNear(std::vector<PixelRect>& rects) {
  std::sort(rects.begin(), rects.end(),
            [](const PixelRect& a, const PixelRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::size_t closed = 0;
  std::size_t kept = 0;
  for (const PixelRect& rect : rects) {
    bool joined = false;
    for (std::size_t i = closed; i < kept && !joined; ++i) {
      PixelRect& box = rects[i];
      const long gap = rect.y - (box.y + box.height);
      if (gap * box.width > kRectCost) {
        std::swap(box, rects[closed++]);
        continue;
      }
      const PixelRect both = Bounds(box, rect);
      if (Area(both) <= Area(box) + Area(rect) + kRectCost) {
        box = both;
        joined = true;
      }
    }
    if (!joined) rects[kept++] = rect;
  }
  rects.resize(kept);
}

// At most `limit` rectangles left: those whose top-left corners share a tile
// become its bounding box, the tiles growing until few enough are left. Drops
// far apart stay apart, so a commit never tells the compositor (nor a copy
// into a buffer) to redo the black between them. Joined again and again, a box
// still takes only what starts in its own tile, so it never outgrows one.
void JoinTiles(std::vector<PixelRect>& rects, std::size_t limit) {
  constexpr int kFirstTile = 64;
  for (int tile = kFirstTile; rects.size() > limit; tile *= 2) {
    const auto key = [tile](const PixelRect& r) { return std::pair{r.y / tile, r.x / tile}; };
    std::sort(rects.begin(), rects.end(), [&](const PixelRect& a, const PixelRect& b) { return key(a) < key(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (kept > 0 && key(rects[kept - 1]) == key(rects[i])) {
        rects[kept - 1] = Bounds(rects[kept - 1], rects[i]);
      } else {
        rects[kept++] = rects[i];
      }
    }
    rects.resize(kept);
  }
}

// The rectangles joined into `to`, at most `limit` of them: beyond the limit,
// those near one another first, then by tiles.
void JoinGroups(std::span<const PixelRect> rects, std::size_t limit, std::vector<PixelRect>& to) {
  to.assign(rects.begin(), rects.end());
  if (to.size() > limit) JoinNear(to);
  JoinTiles(to, limit);
}

}  // namespace

std::span<const PixelRect> DamageRects::For(std::span<const ColourChange> changes, std::size_t limit) {
  SortPoints(changes);
  Runs();
  JoinGroups(rects_, std::max<std::size_t>(limit, 1), joined_);
  return joined_;
}

// Every changed pixel once, in row order, whatever colour it took. A change's
// points come in no particular order, and a tick has a few hundred of them.
void DamageRects::SortPoints(std::span<const ColourChange> changes) {
  const auto row_order = [](const PixelPoint& a, const PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
  points_.clear();
  for (const ColourChange& change : changes) points_.insert(points_.end(), change.points.begin(), change.points.end());
  std::sort(points_.begin(), points_.end(), row_order);
  points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
}

// Each row's runs; a run that touches a rectangle ending on the row right
// above extends that rectangle down, to the box of both, when the box takes no
// more than kRectCost pixels beyond them: a drop's rows of other widths become
// one rectangle, copied row by row as cheaply as its runs were.
void DamageRects::Runs() {
  rects_.clear();
  above_.clear();
  ending_.clear();
  int row = -2;
  for (std::size_t i = 0; i < points_.size();) {
    const PixelPoint first = points_[i];
    std::size_t end = i + 1;
    while (end < points_.size() && points_[end].y == first.y && points_[end].x == points_[end - 1].x + 1) ++end;
    const PixelRect run{first.x, first.y, points_[end - 1].x - first.x + 1, 1};
    if (first.y != row) {
      if (first.y == row + 1) {
        above_.swap(ending_);
      } else {
        above_.clear();
      }
      ending_.clear();
      row = first.y;
    }
    const auto joins = [&](std::size_t k) {
      const PixelRect& rect = rects_[k];
      return run.x <= rect.x + rect.width && rect.x <= run.x + run.width &&
             Area(Bounds(rect, run)) <= Area(rect) + Area(run) + kRectCost;
    };
    const auto match = std::find_if(above_.begin(), above_.end(), joins);
    if (match != above_.end()) {
      PixelRect& rect = rects_[*match];
      const bool reached_row = rect.y + rect.height > row;  // an earlier run of the row joined it
      rect = Bounds(rect, run);
      if (!reached_row) ending_.push_back(*match);
    } else {
      ending_.push_back(rects_.size());
      rects_.push_back(run);
    }
    i = end;
  }
}

std::vector<PixelRect> DamageFor(std::span<const ColourChange> changes, std::size_t limit) {
  DamageRects rects;
  const std::span<const PixelRect> made = rects.For(changes, limit);
  return {made.begin(), made.end()};
}

void AddDamage(std::vector<PixelRect>& to, std::span<const PixelRect> more, std::size_t limit) {
  to.insert(to.end(), more.begin(), more.end());
  JoinTiles(to, std::max<std::size_t>(limit, 1));
}

void BufferTurns::Reset(PixelRect whole) {
  held_.fill(false);
  for (std::vector<PixelRect>& stale : stale_) stale.assign(1, whole);
  pending_.assign(1, whole);
}

// What is pending is kept as exactly as the buffers' stale rectangles, and
// joined only when it goes out: joined again at every tick a commit waited,
// boxes grew into columns of black.
void BufferTurns::Changed(std::span<const PixelRect> rects) {
  AddDamage(pending_, rects, kMaxStaleRects);
  for (std::vector<PixelRect>& stale : stale_) AddDamage(stale, rects, kMaxStaleRects);
}

std::span<const PixelRect> BufferTurns::Pending() {
  damage_.assign(pending_.begin(), pending_.end());
  JoinNear(damage_);
  JoinTiles(damage_, kMaxDamageRects);
  return damage_;
}

std::optional<std::size_t> BufferTurns::Next() const {
  if (pending_.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kBuffers; ++i) {
    if (!held_[i]) return i;
  }
  return std::nullopt;
}

void BufferTurns::Sent(std::size_t buffer) {
  held_[buffer] = true;
  stale_[buffer].clear();
  pending_.clear();
}

}  // namespace host::wayland
