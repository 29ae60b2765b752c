#include "host/x11/surface.h"

#include <algorithm>

namespace host::x11 {
namespace {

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

Surface::Surface(Connection& connection, ::Window window, PixelFormat format, SurfaceSettings settings)
    : connection_(connection),
      window_(window),
      settings_(std::move(settings)),
      model_(settings_.size.width, settings_.size.height, ResolveColour(settings_.back_color)),
      gcs_(connection.display(), window, format, connection.errors()),
      max_points_(MaxPointsPerRequest(connection.display())) {}

void Surface::Send() {
  for (const ColourChange& change : model_.TakeChanges()) SendPoints(gcs_.For(change.colour), change.points);
}

void Surface::SendPoints(GC gc, const std::vector<PixelPoint>& points) {
  buffer_.clear();
  for (const PixelPoint& p : points) buffer_.push_back({static_cast<short>(p.x), static_cast<short>(p.y)});
  for (std::size_t at = 0; at < buffer_.size(); at += max_points_) {
    const std::size_t count = std::min(max_points_, buffer_.size() - at);
    XDrawPoints(connection_.display(), window_, gc, buffer_.data() + at, static_cast<int>(count), CoordModeOrigin);
  }
}

void Surface::Repainted(PixelRect area) { model_.Forget(area); }

void Surface::Resized(Size size) {
  if (size == settings_.size) return;
  settings_.size = size;
  model_.Resize(size.width, size.height);
  model_.Forget({0, 0, size.width, size.height});
}

Status Surface::ReadWidth(Single& out) {
  out = static_cast<Single>(settings_.size.width * settings_.twips_per_pixel);
  return Health();
}

Status Surface::ReadHeight(Single& out) {
  out = static_cast<Single>(settings_.size.height * settings_.twips_per_pixel);
  return Health();
}

Status Surface::ReadBackColor(Colour& out) {
  out = settings_.back_color;
  return Health();
}

Status Surface::DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single /*start*/,
                           Single /*end*/, Single /*aspect*/) {
  if (const Status status = Health(); status < 0) return status;
  const Colour pen = ResolveColour(CirclePen(flags, colour, settings_.fore_color));
  const Clip clip{settings_.size.width, settings_.size.height, settings_.cutouts};
  RasteriseCircle(x, y, radius, settings_.twips_per_pixel, clip, [&](int px, int py) { model_.Set(px, py, pen); });
  return kStatusOk;
}

}  // namespace host::x11
