// The X11 backend's sink: each routine's net change sent as points, one request
// per colour, the monotonic clock, the failure line on stderr, and whether the
// server has taken the window away.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/resources.h"

namespace host::x11 {

// One drawing context per colour drawn, so that a batch of points is one request
// with no change of foreground before it.
class GcCache {
 public:
  GcCache(Connection& connection, PixelFormat format) : connection_(connection), format_(format) {}

  void Attach(xcb_window_t window) { window_ = window; }
  xcb_gcontext_t For(Colour colour);

 private:
  Connection& connection_;
  xcb_window_t window_ = XCB_NONE;
  PixelFormat format_;
  std::map<Colour, xcb_gcontext_t> gcs_;
};

class Painter final : public Sink {
 public:
  Painter(Connection& connection, PixelFormat format);

  // The window the changes are painted on, once it exists.
  void Attach(xcb_window_t window);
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
  xcb_window_t window_ = XCB_NONE;
  GcCache gcs_;
  std::size_t max_points_;           // per request
  std::vector<xcb_point_t> points_;  // the batch being sent, kept for its buffer
};

}  // namespace host::x11
