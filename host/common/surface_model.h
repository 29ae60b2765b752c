// What a window backend knows of the pixels its window shows, so that it can send
// the server only what a routine changed, not what it drew.
//
// A routine typically erases a drop and draws it again one step further: most of
// the pixels it touches end where they began. The model takes the routine's
// writes, and at the end of the routine hands back only the net change, grouped
// by colour so that one drawing request per colour carries all of it.
//
// The window is mostly background, so the model holds only the pixels that differ
// from it, and the writes of the routine under way: its memory follows what is
// drawn, not the size of the screen. It runs on every tick, after the process has
// slept with its caches gone cold, so everything it keeps is in a few small
// arrays that it walks from end to end and reuses: a write is appended to a log,
// and the end of a routine sorts the log and merges it with the sorted list of
// lit pixels. No pixel is looked up in a table, and nothing is allocated once the
// arrays have grown to a routine's size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/host.h"

namespace host {

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Every pixel that is to show one colour; points in row order.
struct ColourChange {
  Colour colour = 0;
  std::vector<PixelPoint> points;
};

class SurfaceModel {
 public:
  // A surface showing nothing but its background.
  SurfaceModel(int width, int height, Colour background);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] Colour background() const { return background_; }

  // A routine's write of one pixel; the last write of a pixel wins. Writes
  // outside the surface are dropped.
  void Set(int x, int y, Colour colour);

  // The pixel as the surface will show it once the pending changes are sent.
  [[nodiscard]] Colour At(int x, int y) const;

  // The routine's net change since the last call, by colour in ascending order,
  // and from now on taken as shown. Pixels written back to what they showed are
  // left out; colours with nothing left to change do not appear. The changes
  // stay valid until the next call.
  std::span<const ColourChange> TakeChanges();

  // The window system painted the area itself (an uncovered area refilled by the
  // server): the model now agrees that it shows this colour there.
  void Fill(PixelRect area, Colour colour);
  // The area shows the background again: Fill with the background, at no cost
  // in memory.
  void Forget(PixelRect area);

  // The surface takes a new size; what lay outside it is gone.
  void Resize(int width, int height);

  // How many pixels the model holds: those that differ from the background, and
  // the writes not yet taken. Its memory is proportional to this, never to the
  // surface.
  [[nodiscard]] std::size_t held() const { return lit_.size() + log_.size(); }

 private:
  // Row, then column, 16 bits each: more than any screen has, and ordering by
  // key orders by row.
  using Key = std::uint32_t;
  static constexpr int kMaxSide = 0xFFFF;

  struct Pixel {
    Key key = 0;
    Colour colour = 0;
  };

  static Key KeyOf(int x, int y) { return (static_cast<Key>(y) << 16U) | static_cast<Key>(x); }
  static PixelPoint PointOf(Key key) { return {static_cast<int>(key & 0xFFFFU), static_cast<int>(key >> 16U)}; }
  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The log in key order, each key's writes in the order made.
  void SortLog();
  // The pixel now shows `colour` where it showed `was`: keep it lit and note the change.
  void Settle(Key key, Colour was, Colour colour);
  std::vector<PixelPoint>& PointsIn(Colour colour);
  static void KeepOnly(std::vector<Pixel>& pixels, const auto& keep);

  int width_;
  int height_;
  Colour background_;
  std::vector<Pixel> lit_;             // what differs from the background, in key order
  std::vector<Pixel> log_;             // the routine's writes, in the order made
  std::vector<Pixel> sorted_;          // scratch for sorting the log
  std::vector<Pixel> next_;            // scratch for the merge
  std::vector<ColourChange> changes_;  // every colour ever changed; the first `sent_` carry points
  std::size_t sent_ = 0;
};

}  // namespace host
