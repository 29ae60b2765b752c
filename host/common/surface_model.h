// What a window backend knows of the pixels its window shows, so that it can send
// the server only what a routine changed, not what it drew.
//
// A routine typically erases a drop and draws it again one step further: most of
// the pixels it touches end where they began. The model takes the routine's
// writes, and at the end of the routine hands back only the net change, grouped
// by colour so that one drawing request per colour carries all of it.
//
// The window is mostly background, so the model holds only the pixels that differ
// from it, and those a routine is writing: its memory follows what is drawn, not
// the size of the screen. It runs on every tick, so it keeps them in one flat
// open-addressed table that it reuses, not in a node-based map that would
// allocate for every pixel a drop touches.
#pragma once

#include <cstdint>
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
  // left out; colours with nothing left to change do not appear.
  std::vector<ColourChange> TakeChanges();

  // The window system painted the area itself (an uncovered area refilled by the
  // server): the model now agrees that it shows this colour there.
  void Fill(PixelRect area, Colour colour);
  // The area shows the background again: Fill with the background, at no cost
  // in memory.
  void Forget(PixelRect area);

  // The surface takes a new size; what lay outside it is gone.
  void Resize(int width, int height);

  // How many pixels the model holds as differing from the background (shown or
  // pending): its memory is proportional to this, never to the surface.
  [[nodiscard]] std::size_t held() const { return used_; }

 private:
  // Row, then column, 16 bits each: more than any screen has, and it keeps a
  // slot to 16 bytes, so the table a tick touches stays small in the cache.
  using Key = std::uint32_t;
  static constexpr Key kFree = ~Key{0};  // no pixel has this key
  static constexpr int kMaxSide = 0xFFFF;

  // What the model knows of one pixel. A slot is kept while the pixel differs
  // from the background or a routine has written it since the last TakeChanges.
  struct Slot {
    Key key = kFree;
    Colour shown = 0;    // what the surface shows now
    Colour written = 0;  // the routine's last write, if touched
    std::uint32_t touched = 0;
  };

  static Key KeyOf(int x, int y);
  static PixelPoint PointOf(Key key);
  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  [[nodiscard]] std::size_t Home(Key key) const;
  [[nodiscard]] const Slot* Find(Key key) const;
  [[nodiscard]] Slot* Find(Key key) {
    return const_cast<Slot*>(static_cast<const SurfaceModel*>(this)->Find(key));  // one search for both
  }
  Slot& FindOrAdd(Key key);
  void Remove(Key key);
  void Grow();
  // Removes every slot that no longer carries anything.
  void DropIdle(const std::vector<Key>& keys);

  int width_;
  int height_;
  Colour background_;
  std::vector<Slot> slots_;  // a power of two in size, at most three quarters used
  std::size_t used_ = 0;
  std::vector<Key> touched_;  // keys written since the last TakeChanges, once each
  std::vector<Key> scratch_;
};

}  // namespace host
