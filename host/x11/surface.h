// The window's drawing surface on X: the window services the routines call, a
// model of what the window shows, and the sending of each routine's net change.
#pragma once

#include "host/x11/xlib.h"

#include <map>
#include <vector>

#include "host/common/raster.h"
#include "host/common/surface_model.h"
#include "host/host.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"
#include "host/x11/resources.h"

namespace host::x11 {

// One drawing context per colour drawn, so that a batch of points is one request
// with no change of foreground before it.
class GcCache {
 public:
  GcCache(Display* display, ::Window window, PixelFormat format, ErrorTrap& errors)
      : display_(display), window_(window), format_(format), errors_(errors) {}
  GcCache(const GcCache&) = delete;
  GcCache& operator=(const GcCache&) = delete;
  GcCache(GcCache&&) = delete;
  GcCache& operator=(GcCache&&) = delete;
  ~GcCache();
  GC For(Colour colour);

 private:
  Display* display_;
  ::Window window_;
  PixelFormat format_;
  ErrorTrap& errors_;
  std::map<Colour, GC> gcs_;
};

struct SurfaceSettings {
  Size size;
  double twips_per_pixel = 15.0;
  Colour back_color = 0;  // as the description gives them
  Colour fore_color = 0;
  std::vector<PixelRect> cutouts;  // the panels, where drawing never lands
};

class Surface final : public Window {
 public:
  Surface(Connection& connection, ::Window window, PixelFormat format, SurfaceSettings settings);

  // Queues what the last routine changed, one request per colour (more only
  // when a batch exceeds the server's request size); the caller flushes.
  void Send();
  // The server repainted the area with the background.
  void Repainted(PixelRect area);
  // The window has a new size; the server discards its content then.
  void Resized(Size size);

  [[nodiscard]] Size size() const { return settings_.size; }
  [[nodiscard]] const std::vector<PixelRect>& cutouts() const { return settings_.cutouts; }

 protected:
  Status ReadWidth(Single& out) override;
  Status ReadHeight(Single& out) override;
  Status ReadBackColor(Colour& out) override;
  Status DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start, Single end,
                    Single aspect) override;

 private:
  [[nodiscard]] Status Health() const { return connection_.errors().failed() ? kStatusFailed : kStatusOk; }
  void SendPoints(GC gc, const std::vector<PixelPoint>& points);

  Connection& connection_;
  ::Window window_;
  SurfaceSettings settings_;
  SurfaceModel model_;
  GcCache gcs_;
  std::size_t max_points_;      // per request
  std::vector<XPoint> buffer_;  // reused from routine to routine
};

}  // namespace host::x11
