// The X11 backend's sink: each routine's net change sent as points, one request
// per colour, the monotonic clock, the failure line on stderr, and whether the
// server has taken the window away.
#pragma once

#include "host/x11/xlib.h"

#include <map>
#include <vector>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/resources.h"

namespace host::x11 {

// One drawing context per colour drawn, so that a batch of points is one request
// with no change of foreground before it.
class GcCache {
 public:
  GcCache(Display* display, PixelFormat format, ErrorTrap& errors)
      : display_(display), format_(format), errors_(errors) {}
  GcCache(const GcCache&) = delete;
  GcCache& operator=(const GcCache&) = delete;
  GcCache(GcCache&&) = delete;
  GcCache& operator=(GcCache&&) = delete;
  ~GcCache();

  void Attach(::Window window) { window_ = window; }
  GC For(Colour colour);

 private:
  Display* display_;
  ::Window window_ = kNone;
  PixelFormat format_;
  ErrorTrap& errors_;
  std::map<Colour, GC> gcs_;
};

class Painter final : public Sink {
 public:
  Painter(Connection& connection, PixelFormat format);

  // The window the changes are painted on, once it exists.
  void Attach(::Window window);
  // The server destroyed the window.
  void WindowLost() { connection_.errors().MarkFailed(); }

  // Queues the changes, one request per colour (more only when a batch exceeds
  // the server's request size); the loop flushes.
  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override;
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override { return x11::SystemColour(index); }
  [[nodiscard]] Status Check(Operation operation) override;

 private:
  Connection& connection_;
  ::Window window_ = kNone;
  GcCache gcs_;
  std::size_t max_points_;      // per request
  std::vector<XPoint> buffer_;  // reused from routine to routine
};

}  // namespace host::x11
