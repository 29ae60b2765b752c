#include "host/x11/paint.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace host::x11 {
namespace {

constexpr Nanos kNanosPerSecond = 1'000'000'000;

// A PolyPoint request is three words of header and one word per point.
constexpr long kPolyPointHeaderWords = 3;

std::size_t MaxPointsPerRequest(Display* display) {
  return static_cast<std::size_t>(std::max(XMaxRequestSize(display) - kPolyPointHeaderWords, 1L));
}

}  // namespace

// Xlib keeps each context's state on the client side too, which closing the
// display does not free.
GcCache::~GcCache() {
  for (const auto& [colour, gc] : gcs_) XFreeGC(display_, gc);
}

GC GcCache::For(Colour colour) {
  const auto found = gcs_.find(colour);
  if (found != gcs_.end()) return found->second;
  XGCValues values{};
  values.foreground = ToPixel(colour, format_);
  values.graphics_exposures = False;
  // The points never land on a panel, since the rasteriser leaves the panels
  // out. Drawing through the child windows spares the server clipping every
  // point against the window's many-piece clip for nothing.
  values.subwindow_mode = IncludeInferiors;
  GC gc = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures | GCSubwindowMode, &values);
  errors_.Watch(XGContextFromGC(gc));
  gcs_.emplace(colour, gc);
  return gc;
}

Painter::Painter(Connection& connection, PixelFormat format)
    : connection_(connection),
      gcs_(connection.display(), format, connection.errors()),
      max_points_(MaxPointsPerRequest(connection.display())) {}

void Painter::Attach(::Window window) {
  window_ = window;
  gcs_.Attach(window);
}

void Painter::Paint(std::span<const ColourChange> changes) {
  for (const ColourChange& change : changes) {
    GC gc = gcs_.For(change.colour);
    buffer_.clear();
    for (const PixelPoint& p : change.points) buffer_.push_back({static_cast<short>(p.x), static_cast<short>(p.y)});
    for (std::size_t at = 0; at < buffer_.size(); at += max_points_) {
      const std::size_t count = std::min(max_points_, buffer_.size() - at);
      XDrawPoints(connection_.display(), window_, gc, buffer_.data() + at, static_cast<int>(count), CoordModeOrigin);
    }
  }
}

Nanos Painter::Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanos>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

void Painter::Report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// A protocol error on one of the window's resources, or its destruction, means
// the window can no longer be drawn on: the routine meets the run-time error.
Status Painter::Check(Operation /*operation*/) { return connection_.errors().failed() ? kStatusFailed : kStatusOk; }

}  // namespace host::x11
