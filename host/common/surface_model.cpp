#include "host/common/surface_model.h"

#include <algorithm>
#include <array>
#include <utility>

namespace host {
namespace {

// The log is sorted a byte of the key at a time (least significant first, each
// pass stable), so the last write of a pixel stays the last of its run: a few
// hundred writes take four short passes, with no comparison and no allocation.
constexpr int kKeyBytes = 4;
constexpr int kByteValues = 256;
constexpr unsigned kBitsPerByte = 8;

}  // namespace

SurfaceModel::SurfaceModel(int width, int height, Colour background)
    : width_(std::clamp(width, 0, kMaxSide)), height_(std::clamp(height, 0, kMaxSide)), background_(background) {}

void SurfaceModel::Set(int x, int y, Colour colour) {
  if (Inside(x, y)) log_.push_back({KeyOf(x, y), colour});
}

Colour SurfaceModel::At(int x, int y) const {
  if (!Inside(x, y)) return background_;  // no key stands for it
  const Key key = KeyOf(x, y);
  const auto pending = std::find_if(log_.rbegin(), log_.rend(), [&](const Pixel& p) { return p.key == key; });
  if (pending != log_.rend()) return pending->colour;
  const auto lit = std::lower_bound(lit_.begin(), lit_.end(), key, [](const Pixel& p, Key k) { return p.key < k; });
  return lit != lit_.end() && lit->key == key ? lit->colour : background_;
}

void SurfaceModel::SortLog() {
  std::array<std::array<std::uint32_t, kByteValues>, kKeyBytes> counts{};
  for (const Pixel& p : log_) {
    for (unsigned byte = 0; byte < kKeyBytes; ++byte) ++counts[byte][(p.key >> (byte * kBitsPerByte)) & 0xFFU];
  }
  sorted_.resize(log_.size());
  bool in_log = true;  // where the keys sorted so far are
  for (unsigned byte = 0; byte < kKeyBytes; ++byte) {
    const unsigned shift = byte * kBitsPerByte;
    std::array<std::uint32_t, kByteValues>& count = counts[byte];
    if (count[(log_.front().key >> shift) & 0xFFU] == log_.size()) continue;  // all alike: nothing moves
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) start += std::exchange(c, start);
    const std::vector<Pixel>& from = in_log ? log_ : sorted_;
    std::vector<Pixel>& to = in_log ? sorted_ : log_;
    for (const Pixel& p : from) to[count[(p.key >> shift) & 0xFFU]++] = p;
    in_log = !in_log;
  }
  if (in_log) log_.swap(sorted_);
}

std::vector<PixelPoint>& SurfaceModel::PointsIn(Colour colour) {
  // A colour changed before keeps its storage for the next time.
  auto found =
      std::find_if(changes_.begin(), changes_.end(), [&](const ColourChange& c) { return c.colour == colour; });
  if (found == changes_.end()) found = changes_.insert(changes_.end(), {colour, {}});
  const auto at = static_cast<std::size_t>(found - changes_.begin());
  if (at < sent_) return found->points;
  std::swap(*found, changes_[sent_]);
  return changes_[sent_++].points;
}

void SurfaceModel::Settle(Key key, Colour was, Colour colour) {
  if (colour != background_) next_.push_back({key, colour});
  if (colour != was) PointsIn(colour).push_back(PointOf(key));
}

std::span<const ColourChange> SurfaceModel::TakeChanges() {
  for (std::size_t i = 0; i < sent_; ++i) changes_[i].points.clear();
  sent_ = 0;
  if (log_.empty()) return {};
  SortLog();
  // One walk along the sorted writes and the lit pixels together.
  next_.clear();
  std::size_t lit = 0;
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    const Key key = sorted_[i].key;
    if (i + 1 < sorted_.size() && sorted_[i + 1].key == key) continue;  // a later write wins
    while (lit < lit_.size() && lit_[lit].key < key) next_.push_back(lit_[lit++]);
    const bool was_lit = lit < lit_.size() && lit_[lit].key == key;
    const Colour was = was_lit ? lit_[lit++].colour : background_;
    Settle(key, was, sorted_[i].colour);
  }
  next_.insert(next_.end(), lit_.begin() + static_cast<std::ptrdiff_t>(lit), lit_.end());
  lit_.swap(next_);
  log_.clear();
  const auto sent = changes_.begin() + static_cast<std::ptrdiff_t>(sent_);
  std::sort(changes_.begin(), sent, [](const ColourChange& a, const ColourChange& b) { return a.colour < b.colour; });
  return {changes_.data(), sent_};
}

void SurfaceModel::KeepOnly(std::vector<Pixel>& pixels, const auto& keep) {
  std::erase_if(pixels, [&](const Pixel& p) { return !keep(PointOf(p.key)); });
}

void SurfaceModel::Fill(PixelRect area, Colour colour) {
  Forget(area);
  if (colour == background_) return;
  const int x0 = std::max(area.x, 0);
  const int y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.width, width_);
  const int y1 = std::min(area.y + area.height, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) lit_.push_back({KeyOf(x, y), colour});
  }
  std::sort(lit_.begin(), lit_.end(), [](const Pixel& a, const Pixel& b) { return a.key < b.key; });
}

void SurfaceModel::Forget(PixelRect area) {
  KeepOnly(lit_, [&](PixelPoint p) { return !area.Contains(p.x, p.y); });
}

void SurfaceModel::Resize(int width, int height) {
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  const auto inside = [&](PixelPoint p) { return Inside(p.x, p.y); };
  KeepOnly(lit_, inside);
  KeepOnly(log_, inside);
}

}  // namespace host
