// The rectangles a commit tells the compositor to look at again: every pixel a
// routine's net change touched, in few enough rectangles that the compositor's
// work per commit stays small whatever the change; and the turns the window's
// buffers take, with what each lacks when its turn comes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/common/surface_model.h"

namespace host::wayland {

// At most this many rectangles go with one commit; beyond it those near one
// another, then those in the same tile, are joined into their bounding boxes.
// A tick of rain moves a few dozen drops, each a few rows of pixels, so the
// limit keeps them apart. A compositor's work grows with the rectangles and
// with their area: fewer rectangles joined over the black between drops made
// sway and weston redraw a third of the screen a tick.
constexpr std::size_t kMaxDamageRects = 128;

// What one more rectangle in a commit costs, counted in pixels redrawn: each
// is a request the client marshals and a region the compositor clips and
// composites on its own, which for a drop of a few pixels costs far more than
// its area. Two rectangles go as their bounding box when that adds no more
// than this many pixels.
constexpr long kRectCost = 1024;

// Made on every tick, after the process has slept: it keeps its arrays from one
// change to the next, so that nothing is allocated once they have grown.
class DamageRects {
 public:
  // Rectangles covering every changed pixel: each row's runs of adjacent
  // pixels, a run joined to a rectangle right above it that it touches when
  // their box adds at most kRectCost pixels, and at most `limit` of them (at
  // least one): beyond it, those near one another and then those in the same
  // tile are joined. Valid until the next call.
  std::span<const PixelRect> For(std::span<const ColourChange> changes, std::size_t limit = kMaxDamageRects);

 private:
  void SortPoints(std::span<const ColourChange> changes);
  void Runs();

  std::vector<PixelPoint> points_;
  std::vector<PixelRect> rects_;
  std::vector<std::size_t> above_;   // the rectangles ending on the row above the current one
  std::vector<std::size_t> ending_;  // those ending on the current row
  std::vector<PixelRect> joined_;
};

// The same, as a copy.
std::vector<PixelRect> DamageFor(std::span<const ColourChange> changes, std::size_t limit = kMaxDamageRects);

// What a buffer lacks can be more: it missed the commits made while the
// compositor held it. Copying a rectangle costs little, copying the pixels
// between far-apart drops much more.
constexpr std::size_t kMaxStaleRects = 1024;

// The rectangles, with `more` added, kept to at most `limit` by joining
// those near one another when there would be more.
void AddDamage(std::vector<PixelRect>& to, std::span<const PixelRect> more, std::size_t limit = kMaxDamageRects);

}  // namespace host::wayland

namespace host::wayland {

// Which of the window's buffers the next commit goes out in, and what each must
// be given first. A buffer the compositor holds is never written; one brought
// back into use lacks every change made since it last went out; a change made
// while every buffer is held waits, with what it touched, for a release.
class BufferTurns {
 public:
  static constexpr std::size_t kBuffers = 2;

  // Fresh buffers of a new size: each lacks the whole picture, and the whole
  // is to be sent.
  void Reset(PixelRect whole);

  // The picture changed in these rectangles.
  void Changed(std::span<const PixelRect> rects);

  // The buffer to commit next: one the compositor does not hold, when there is
  // something to send; else none.
  [[nodiscard]] std::optional<std::size_t> Next() const;
  // What the buffer lacks, to copy from the picture before it goes out.
  [[nodiscard]] std::span<const PixelRect> Stale(std::size_t buffer) const { return stale_[buffer]; }
  // What the commit tells the compositor changed: the rectangles joined where
  // their box costs less than sending them apart, in at most kMaxDamageRects;
  // valid until the next call.
  [[nodiscard]] std::span<const PixelRect> Pending();

  // The buffer went out with everything pending: the compositor holds it now.
  void Sent(std::size_t buffer);
  void Released(std::size_t buffer) { held_[buffer] = false; }
  [[nodiscard]] bool held(std::size_t buffer) const { return held_[buffer]; }

 private:
  std::array<bool, kBuffers> held_{};
  std::array<std::vector<PixelRect>, kBuffers> stale_;
  std::vector<PixelRect> pending_;  // every rectangle changed since the last commit
  std::vector<PixelRect> damage_;   // pending_, joined for the commit
};

}  // namespace host::wayland
