#include "host/x11/paint.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/linux/signals.h"

namespace host::x11 {
namespace {

// A PolyPoint request is three words of header and one word per point; kept
// within the core header's 16-bit length, it never needs BIG-REQUESTS.
constexpr std::size_t kPolyPointHeaderWords = 3;
constexpr std::size_t kMaxCoreRequestWords = 0xFFFF;

std::size_t MaxPointsPerRequest(xcb_connection_t* xcb) {
  const auto words = std::min<std::size_t>(xcb_get_maximum_request_length(xcb), kMaxCoreRequestWords);
  return words - kPolyPointHeaderWords;
}

}  // namespace

xcb_gcontext_t GcCache::For(Colour colour) {
  const auto found = gcs_.find(colour);
  if (found != gcs_.end()) return found->second;
  const xcb_gcontext_t gc = connection_.NewId();
  // The points never land on a panel, since the rasteriser leaves the panels
  // out. Drawing through the child windows spares the server clipping every
  // point against the window's many-piece clip for nothing.
  const std::array<std::uint32_t, 3> values{static_cast<std::uint32_t>(ToPixel(colour, format_)),
                                            XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
  xcb_create_gc(connection_.xcb(), gc, window_, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES,
                values.data());
  connection_.errors().Watch(gc);
  gcs_.emplace(colour, gc);
  return gc;
}

Painter::Painter(Connection& connection, PixelFormat format)
    : connection_(connection), gcs_(connection, format), max_points_(MaxPointsPerRequest(connection.xcb())) {}

void Painter::Attach(xcb_window_t window) {
  window_ = window;
  gcs_.Attach(window);
}

void Painter::Paint(std::span<const ColourChange> changes) {
  for (const ColourChange& change : changes) {
    const xcb_gcontext_t gc = gcs_.For(change.colour);
    const std::span<const PixelPoint> all(change.points);
    for (std::size_t at = 0; at < all.size(); at += max_points_) {
      const std::size_t count = std::min(max_points_, all.size() - at);
      points_.clear();
      for (const PixelPoint& p : all.subspan(at, count))
        points_.push_back({static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)});
      xcb_poly_point(connection_.xcb(), XCB_COORD_MODE_ORIGIN, window_, gc, static_cast<std::uint32_t>(count),
                     points_.data());
    }
  }
}

Nanos Painter::Now() { return MonotonicNow(); }

void Painter::Report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// A protocol error on one of the window's resources, or its destruction, means
// the window can no longer be drawn on: the routine meets the run-time error.
Status Painter::Check(Operation /*operation*/) { return connection_.errors().failed() ? kStatusFailed : kStatusOk; }

}  // namespace host::x11
