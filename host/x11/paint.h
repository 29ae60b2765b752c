// The X11 backend's sink: each routine's net change sent as points, one request
// per colour, the monotonic clock, the failure line on stderr, and whether the
// server has taken the window away.
#pragma once

#include "host/x11/xlib.h"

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

// The drawing of each tick, written to the socket by this backend itself: one
// write, where going through XCB or Xlib costs a poll before it (and Xlib a
// read after it) every time. XCB lends the socket's write side for this and
// takes it back whenever Xlib or XCB has a request of its own to send; the
// requests written here are counted into XCB's sequence numbers, so that
// replies and errors still find their requests.
class RequestStream {
 public:
  explicit RequestStream(Connection& connection);
  RequestStream(const RequestStream&) = delete;
  RequestStream& operator=(const RequestStream&) = delete;
  RequestStream(RequestStream&&) = delete;
  RequestStream& operator=(RequestStream&&) = delete;
  // Gives the socket back, so that nothing calls this object once it is gone.
  ~RequestStream();

  // Queues PolyPoint requests for the points, as many as the server's request
  // size asks for.
  void PolyPoint(::Window window, GC gc, std::span<const PixelPoint> points);
  // Writes what is queued.
  void Flush();

 private:
  static void GiveBack(void* closure);
  void Borrow();
  template <class... Values>
  void Put(Values... values);
  void Header(std::uint8_t opcode, std::uint8_t data, std::size_t words);
  void Write();

  Connection& connection_;
  std::size_t max_points_;  // per request
  std::vector<std::uint8_t> out_;
  std::uint64_t requests_ = 0;     // queued
  std::uint64_t since_reply_ = 0;  // requests sent with no reply
  std::uint64_t sync_ = 0;         // a request whose reply is to be discarded, once written
  bool borrowed_ = false;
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
  void Flush() { stream_.Flush(); }
  [[nodiscard]] Nanos Now() override;
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override { return x11::SystemColour(index); }
  [[nodiscard]] Status Check(Operation operation) override;

 private:
  Connection& connection_;
  ::Window window_ = kNone;
  GcCache gcs_;
  RequestStream stream_;
};

}  // namespace host::x11
