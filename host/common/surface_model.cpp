#include "host/common/surface_model.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace host {
namespace {

// Enough for the rain's lit drops and a tick's writes without growing.
constexpr std::size_t kLeastSlots = 1024;
constexpr unsigned kKeyBits = 32;

}  // namespace

SurfaceModel::SurfaceModel(int width, int height, Colour background)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)), background_(background) {
  Rehash(kLeastSlots);
}

// Through a volatile view of each key, so that the reads are made though
// nothing uses what they read; one a cache line is enough.
void SurfaceModel::ReadThrough() const {
  constexpr std::size_t kCacheLine = 64;
  constexpr std::size_t kEntriesPerLine = std::max<std::size_t>(kCacheLine / sizeof(Entry), 1);
  for (std::size_t i = 0; i < table_.size(); i += kEntriesPerLine) {
    static_cast<void>(static_cast<const volatile Entry&>(table_[i]).key);
  }
}

Colour SurfaceModel::At(int x, int y) const {
  if (!Inside(x, y)) return background_;  // no key stands for it
  const Entry& entry = table_[Probe(KeyOf(x, y))];
  if (entry.key == kNone) return background_;
  return entry.written ? entry.pending : entry.shown;
}

// Moves the entries after the freed slot up into it where their search would
// otherwise stop at the gap, so that no search needs a mark for a removed key.
void SurfaceModel::Erase(std::size_t slot) {
  const std::size_t mask = table_.size() - 1;
  std::size_t hole = slot;
  for (std::size_t next = After(hole); table_[next].key != kNone; next = After(next)) {
    // The entry may fill the hole when the hole lies between its home and where it sits.
    if (((next - Home(table_[next].key)) & mask) >= ((next - hole) & mask)) {
      table_[hole] = table_[next];
      hole = next;
    }
  }
  table_[hole] = {};
  --count_;
}

void SurfaceModel::Rehash(std::size_t capacity) {
  std::vector<Entry> old = std::exchange(table_, std::vector<Entry>(capacity));
  shift_ = kKeyBits - static_cast<unsigned>(std::countr_zero(capacity));
  count_ = 0;
  written_.clear();
  for (const Entry& entry : old) {
    if (entry.key == kNone) continue;
    const std::size_t slot = Probe(entry.key);
    table_[slot] = entry;
    ++count_;
    if (entry.written) written_.push_back(slot);
  }
}

void SurfaceModel::Rebuild(const auto& edit) {
  for (Entry& entry : table_) {
    if (entry.key == kNone) continue;
    if (!edit(entry) || (!entry.written && entry.shown == background_)) entry = {};
  }
  // Rehashed whole, since removing entries left gaps in their searches; the
  // table shrinks with what it holds, never below its least size.
  const auto held = static_cast<std::size_t>(
      std::count_if(table_.begin(), table_.end(), [](const Entry& entry) { return entry.key != kNone; }));
  Rehash(std::max(kLeastSlots, std::bit_ceil(2 * held)));
}

std::span<const ColourChange> SurfaceModel::TakeChanges() {
  for (std::size_t i = 0; i < sent_; ++i) changes_[i].points.clear();
  sent_ = 0;
  if (written_.empty()) return {};
  // A colour changed before keeps its batch and its storage for the next time;
  // there are only a few colours, so a walk over them finds one at once.
  const auto points_in = [&](Colour colour) -> std::vector<PixelPoint>& {
    for (std::size_t i = 0; i < sent_; ++i) {
      if (changes_[i].colour == colour) return changes_[i].points;
    }
    auto found = std::find_if(changes_.begin() + static_cast<std::ptrdiff_t>(sent_), changes_.end(),
                              [&](const ColourChange& c) { return c.colour == colour; });
    if (found == changes_.end()) found = changes_.insert(changes_.end(), {colour, {}});
    std::swap(*found, changes_[sent_]);
    return changes_[sent_++].points;
  };
  // The entries stay where they are until every written one has been visited;
  // those back at the background leave the table after.
  for (const std::size_t slot : written_) {
    Entry& entry = table_[slot];
    entry.written = false;
    if (entry.pending != entry.shown) {
      points_in(entry.pending).push_back(PointOf(entry.key));
      entry.shown = entry.pending;
    }
    if (entry.shown == background_) gone_.push_back(entry.key);
  }
  written_.clear();
  for (const Key key : gone_) Erase(Probe(key));
  gone_.clear();
  // After a routine that drew far more than stays lit, the table gives the room back.
  if (table_.size() > kLeastSlots && 8 * count_ < table_.size()) Rebuild([](Entry&) { return true; });
  const auto sent = changes_.begin() + static_cast<std::ptrdiff_t>(sent_);
  std::sort(changes_.begin(), sent, [](const ColourChange& a, const ColourChange& b) { return a.colour < b.colour; });
  return {changes_.data(), sent_};
}

void SurfaceModel::Fill(PixelRect area, Colour colour) {
  Forget(area);
  if (colour == background_) return;
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, width_);
  const int y1 = std::min(area.y + area.height, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) table_[Add(KeyOf(x, y))].shown = colour;
  }
}

// A pixel written in the routine under way keeps its write: only what it shows
// is the background again.
void SurfaceModel::Forget(PixelRect area) {
  Rebuild([&](Entry& entry) {
    const PixelPoint p = PointOf(entry.key);
    if (area.Contains(p.x, p.y)) entry.shown = background_;
    return true;
  });
}

void SurfaceModel::Resize(int width, int height) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  Rebuild([&](const Entry& entry) {
    const PixelPoint p = PointOf(entry.key);
    return Inside(p.x, p.y);
  });
}

}  // namespace host
