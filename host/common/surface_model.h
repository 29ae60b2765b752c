// What a window backend knows of the pixels its window shows, so that it can send
// the server only what a routine changed, not what it drew.
//
// A routine typically erases a drop and draws it again one step further: most of
// the pixels it touches end where they began. The model takes the routine's
// writes, and at the end of the routine hands back only the net change, grouped
// by colour so that one drawing request per colour carries all of it.
//
// The window is mostly background, so the model holds only the pixels that differ
// from it, and the pixels the routine under way has written: its memory follows
// what is drawn, not the size of the screen. They sit in one small hash table,
// each pixel with the colour it shows and the colour the routine last wrote to
// it, so that a write is one lookup, the end of a routine one visit to each
// pixel written, and nothing is sorted. Nothing is allocated once the table
// has grown to a routine's size.
//
// Between two ticks the program sleeps, and the table leaves the caches: a
// tick's writes would then each wait for a line of it from memory. So a
// routine's first write reads the table through in order, which the memory
// streams at a fraction of that cost.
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

// Every pixel that is to show one colour, each once, in no particular order: a
// backend that paints runs of pixels puts them in order itself.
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
  // outside the surface are dropped. Defined here, since a routine's drawing
  // calls it for every pixel.
  void Set(int x, int y, Colour colour) {
    if (!Inside(x, y)) return;
    if (written_.empty()) ReadThrough();
    const std::size_t slot = Add(KeyOf(x, y));
    Entry& entry = table_[slot];
    if (!entry.written) {
      entry.written = true;
      written_.push_back(slot);
    }
    entry.pending = colour;
  }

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
  // those written since the last TakeChanges. Its memory is proportional to
  // this, never to the surface.
  [[nodiscard]] std::size_t held() const { return count_; }

 private:
  // Row, then column, 16 bits each: more than any screen has. No pixel has the
  // key kNone, since a side is at most kMaxSide pixels.
  using Key = std::uint32_t;
  static constexpr int kMaxSide = 0xFFFF;
  static constexpr Key kNone = 0xFFFFFFFFU;

  // A pixel the model holds: what it shows, and what the routine under way last
  // wrote to it if it wrote to it at all.
  struct Entry {
    Key key = kNone;
    Colour shown = 0;
    Colour pending = 0;
    bool written = false;
  };

  static Key KeyOf(int x, int y) { return (static_cast<Key>(y) << 16U) | static_cast<Key>(x); }
  static PixelPoint PointOf(Key key) { return {static_cast<int>(key & 0xFFFFU), static_cast<int>(key >> 16U)}; }
  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Open addressing with linear probing: a key lives at its home slot or in the
  // first free slot after it, and the table is never more than half full, so a
  // search stops after a slot or two. The key times 2^32 over the golden ratio
  // keeps its top bits for the slot, which scatters neighbouring pixels.
  [[nodiscard]] std::size_t Home(Key key) const { return (key * 0x9E3779B1U) >> shift_; }
  [[nodiscard]] std::size_t After(std::size_t slot) const { return (slot + 1) & (table_.size() - 1); }
  // The slot holding the key, or the free slot where it would go.
  [[nodiscard]] std::size_t Probe(Key key) const {
    std::size_t slot = Home(key);
    while (table_[slot].key != key && table_[slot].key != kNone) slot = After(slot);
    return slot;
  }
  // The slot of the pixel's entry, made showing the background if the model
  // did not hold it.
  std::size_t Add(Key key) {
    std::size_t slot = Probe(key);
    if (table_[slot].key == kNone) {
      if (2 * (count_ + 1) > table_.size()) {
        Rehash(2 * table_.size());
        slot = Probe(key);
      }
      table_[slot] = {.key = key, .shown = background_, .pending = background_, .written = false};
      ++count_;
    }
    return slot;
  }
  void Erase(std::size_t slot);
  // Reads the table once from end to end, so that it is in the cache before a
  // routine's writes look it up in no order.
  void ReadThrough() const;
  // Moves every entry to a table of this many slots, and finds the written ones
  // again.
  void Rehash(std::size_t capacity);
  // Edits every entry; drops those the edit says to, and those that neither
  // differ from the background nor wait to be taken.
  void Rebuild(const auto& edit);

  int width_;
  int height_;
  Colour background_;
  std::vector<Entry> table_;           // a power of two of slots
  unsigned shift_ = 0;                 // 32 less the bits of a slot number
  std::size_t count_ = 0;              // slots in use
  std::vector<std::size_t> written_;   // the slots the routine has written, each once
  std::vector<Key> gone_;              // scratch: pixels that show the background again
  std::vector<ColourChange> changes_;  // every colour ever changed; the first `sent_` carry points
  std::size_t sent_ = 0;
};

}  // namespace host
