#include "host/common/surface_model.h"

#include <algorithm>

namespace host {
namespace {

// Fifty small drops hold under 300 pixels at once: they fit without growing, in
// a table small enough to stay in the cache between ticks.
constexpr std::size_t kInitialSlots = 512;
constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;

// Row order as one comparison of a packed key, cheap enough to run every tick.
constexpr auto kRowOrder = [](const PixelPoint& a, const PixelPoint& b) {
  const auto key = [](const PixelPoint& p) {
    return (static_cast<std::uint32_t>(p.y) << 16U) | static_cast<std::uint32_t>(p.x);
  };
  return key(a) < key(b);
};

}  // namespace

SurfaceModel::SurfaceModel(int width, int height, Colour background)
    : width_(std::clamp(width, 0, kMaxSide)),
      height_(std::clamp(height, 0, kMaxSide)),
      background_(background),
      slots_(kInitialSlots) {}

SurfaceModel::Key SurfaceModel::KeyOf(int x, int y) { return (static_cast<Key>(y) << 16U) | static_cast<Key>(x); }

PixelPoint SurfaceModel::PointOf(Key key) { return {static_cast<int>(key & 0xFFFFU), static_cast<int>(key >> 16U)}; }

std::size_t SurfaceModel::Home(Key key) const {
  return static_cast<std::size_t>((key * kHashMultiplier) >> 40U) & (slots_.size() - 1);
}

const SurfaceModel::Slot* SurfaceModel::Find(Key key) const {
  for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
    if (slots_[i].key == key) return &slots_[i];
    if (slots_[i].key == kFree) return nullptr;
  }
}

SurfaceModel::Slot& SurfaceModel::FindOrAdd(Key key) {
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();  // at most three quarters full
  std::size_t i = Home(key);
  while (slots_[i].key != key && slots_[i].key != kFree) i = (i + 1) & (slots_.size() - 1);
  if (slots_[i].key == kFree) {
    slots_[i] = {key, background_, background_, 0};
    ++used_;
  }
  return slots_[i];
}

// Linear probing without tombstones: the slots after the hole that could live in
// it move back, so every search still stops at the first free slot.
void SurfaceModel::Remove(Key key) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = Home(key);
  while (slots_[hole].key != key) {
    if (slots_[hole].key == kFree) return;
    hole = (hole + 1) & mask;
  }
  for (std::size_t next = (hole + 1) & mask; slots_[next].key != kFree; next = (next + 1) & mask) {
    const std::size_t home = Home(slots_[next].key);
    const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (stays) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = Slot{};
  --used_;
}

void SurfaceModel::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& slot : old) {
    if (slot.key != kFree) FindOrAdd(slot.key) = slot;
  }
}

void SurfaceModel::DropIdle(const std::vector<Key>& keys) {
  for (const Key key : keys) {
    const Slot* slot = Find(key);
    if (slot != nullptr && slot->touched == 0 && slot->shown == background_) Remove(key);
  }
}

void SurfaceModel::Set(int x, int y, Colour colour) {
  if (!Inside(x, y)) return;
  const Key key = KeyOf(x, y);
  Slot& slot = FindOrAdd(key);
  if (slot.touched == 0) touched_.push_back(key);
  slot.touched = 1;
  slot.written = colour;
}

Colour SurfaceModel::At(int x, int y) const {
  const Slot* slot = Find(KeyOf(x, y));
  if (slot == nullptr) return background_;
  return slot->touched != 0 ? slot->written : slot->shown;
}

std::vector<ColourChange> SurfaceModel::TakeChanges() {
  std::vector<ColourChange> changes;
  for (const Key key : touched_) {
    Slot& slot = *Find(key);
    slot.touched = 0;
    if (slot.written == slot.shown) continue;
    slot.shown = slot.written;
    auto batch =
        std::find_if(changes.begin(), changes.end(), [&](const ColourChange& c) { return c.colour == slot.shown; });
    if (batch == changes.end()) {
      batch = changes.insert(changes.end(), {slot.shown, {}});
      batch->points.reserve(touched_.size());  // one allocation a colour
    }
    batch->points.push_back(PointOf(key));
  }
  DropIdle(touched_);
  touched_.clear();
  for (ColourChange& change : changes) std::sort(change.points.begin(), change.points.end(), kRowOrder);
  std::sort(changes.begin(), changes.end(),
            [](const ColourChange& a, const ColourChange& b) { return a.colour < b.colour; });
  return changes;
}

void SurfaceModel::Fill(PixelRect area, Colour colour) {
  if (colour == background_) {
    Forget(area);
    return;
  }
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, width_);
  const int y1 = std::min(area.y + area.height, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) FindOrAdd(KeyOf(x, y)).shown = colour;
  }
}

void SurfaceModel::Forget(PixelRect area) {
  scratch_.clear();
  for (Slot& slot : slots_) {
    if (slot.key == kFree) continue;
    const PixelPoint p = PointOf(slot.key);
    if (!area.Contains(p.x, p.y)) continue;
    slot.shown = background_;
    scratch_.push_back(slot.key);
  }
  DropIdle(scratch_);
}

void SurfaceModel::Resize(int width, int height) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  scratch_.clear();
  for (const Slot& slot : slots_) {
    if (slot.key == kFree) continue;
    const PixelPoint p = PointOf(slot.key);
    if (!Inside(p.x, p.y)) scratch_.push_back(slot.key);
  }
  for (const Key key : scratch_) Remove(key);
  std::erase_if(touched_, [&](Key key) { return Find(key) == nullptr; });
}

}  // namespace host
