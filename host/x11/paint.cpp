#include "host/x11/paint.h"

#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace host::x11 {
namespace {

constexpr Nanos kNanosPerSecond = 1'000'000'000;

constexpr std::uint8_t kPolyPoint = 64;
constexpr std::uint8_t kGetInputFocus = 43;
constexpr std::uint8_t kCoordModeOrigin = 0;
// A PolyPoint request is three words of header and one word per point, and its
// length must fit the core header's 16 bits.
constexpr std::size_t kPolyPointHeaderWords = 3;
constexpr std::size_t kMaxCoreRequestWords = 0xFFFF;
// XCB tells a reply's sequence number from its low 16 bits only if a request
// with a reply comes at least this often.
constexpr std::uint64_t kRepliesEvery = 0xFFFF;

std::size_t MaxPointsPerRequest(Display* display) {
  const auto words = std::min(static_cast<std::size_t>(XMaxRequestSize(display)), kMaxCoreRequestWords);
  return words - kPolyPointHeaderWords;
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

RequestStream::RequestStream(Connection& connection)
    : connection_(connection), max_points_(MaxPointsPerRequest(connection.display())) {}

RequestStream::~RequestStream() {
  if (!borrowed_) return;
  // Xlib taking the socket for a request of its own gets it back from here.
  XNoOp(connection_.display());
  XFlush(connection_.display());
}

void RequestStream::GiveBack(void* closure) {
  auto& stream = *static_cast<RequestStream*>(closure);
  stream.Flush();
  stream.borrowed_ = false;
}

// The first request after the socket is lent must have a reply, by XCB's rule
// for telling sequence numbers apart; its reply is of no interest.
void RequestStream::Borrow() {
  std::uint64_t sent = 0;
  if (xcb_take_socket(connection_.xcb(), &RequestStream::GiveBack, this, 0, &sent) == 0) LostConnection();
  borrowed_ = true;
  Header(kGetInputFocus, 0, 1);
  sync_ = sent + 1;
  since_reply_ = 0;
}

// Appends the values in the connection's byte order, which is this machine's.
template <class... Values>
void RequestStream::Put(Values... values) {
  const std::size_t at = out_.size();
  out_.resize(at + (sizeof values + ...));
  std::uint8_t* to = out_.data() + at;
  ((std::memcpy(to, &values, sizeof values), to += sizeof values), ...);
}

void RequestStream::Header(std::uint8_t opcode, std::uint8_t data, std::size_t words) {
  Put(opcode, data, static_cast<std::uint16_t>(words));
  ++requests_;
  ++since_reply_;
}

void RequestStream::PolyPoint(::Window window, GC gc, std::span<const PixelPoint> points) {
  if (!borrowed_ || since_reply_ >= kRepliesEvery) Borrow();
  for (std::size_t at = 0; at < points.size(); at += max_points_) {
    const std::size_t count = std::min(max_points_, points.size() - at);
    Header(kPolyPoint, kCoordModeOrigin, kPolyPointHeaderWords + count);
    Put(static_cast<std::uint32_t>(window), static_cast<std::uint32_t>(XGContextFromGC(gc)));
    const std::size_t start = out_.size();
    out_.resize(start + count * sizeof(std::int16_t[2]));
    std::uint8_t* to = out_.data() + start;
    for (const PixelPoint& p : points.subspan(at, count)) {
      const std::array<std::int16_t, 2> xy{static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
      std::memcpy(to, xy.data(), sizeof xy);
      to += sizeof xy;
    }
  }
}

void RequestStream::Flush() {
  if (!out_.empty()) Write();
}

// The socket does not block: a full buffer is waited out here, which the server
// drains on its own.
void RequestStream::Write() {
  const int fd = connection_.fd();
  std::size_t done = 0;
  while (done < out_.size()) {
    const ssize_t written = send(fd, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd writable{fd, POLLOUT, 0};
      static_cast<void>(poll(&writable, 1, -1));
    } else {
      LostConnection();
    }
  }
  out_.clear();
  // The data has gone already; XCB is only told how many requests it held, so
  // that the replies and errors after them still find theirs.
  if (xcb_writev(connection_.xcb(), nullptr, 0, requests_) == 0) LostConnection();
  requests_ = 0;
  if (sync_ != 0) xcb_discard_reply64(connection_.xcb(), std::exchange(sync_, 0));
}

Painter::Painter(Connection& connection, PixelFormat format)
    : connection_(connection), gcs_(connection.display(), format, connection.errors()), stream_(connection) {}

void Painter::Attach(::Window window) {
  window_ = window;
  gcs_.Attach(window);
}

void Painter::Paint(std::span<const ColourChange> changes) {
  for (const ColourChange& change : changes) {
    GC gc = gcs_.For(change.colour);
    stream_.PolyPoint(window_, gc, change.points);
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
