// The Wayland backend's sink: each routine's net change drawn into the window's
// picture in memory and committed in a shared-memory buffer with the rectangles
// it touched; the monotonic clock, the failure line on stderr, and whether the
// connection still holds.
//
// Two buffers take turns (BufferTurns): the compositor reads one while the next
// is drawn, and neither is written again before the compositor releases it. A
// buffer brought back into use is first given what changed while it was away,
// from the picture; a change made while both are held waits for a release.
#pragma once

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/common/session.h"
#include "host/wayland/damage.h"
#include "host/wayland/display.h"
#include "host/wayland/policy.h"

namespace host::wayland {

// &H00BBGGRR as an XRGB8888 pixel.
constexpr std::uint32_t ToXrgb(Colour colour) {
  return ((colour & 0xFFU) << 16U) | (colour & 0xFF00U) | ((colour >> 16U) & 0xFFU);
}

class ShmBuffer {
 public:
  ShmBuffer() = default;
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;
  ShmBuffer(ShmBuffer&&) = delete;
  ShmBuffer& operator=(ShmBuffer&&) = delete;
  ~ShmBuffer() { Free(); }

  // A buffer of the size; false when the memory cannot be had.
  bool Make(wl_shm* shm, Size size);
  void Free();

  [[nodiscard]] wl_buffer* buffer() const { return buffer_; }
  [[nodiscard]] std::uint32_t* pixels() const { return pixels_; }

 private:
  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
};

class Painter final : public Sink {
 public:
  explicit Painter(const Display& display) : display_(display) {}

  void Attach(wl_surface* surface, const Session& session);

  // The window takes a size in buffer pixels and a scale: the picture is drawn
  // again (the background and the panels) and the buffers made anew. The next
  // Commit sends the whole of it.
  void Resize(Size pixels, int scale);
  [[nodiscard]] Size size() const { return size_; }

  // Sends what changed since the last commit, if anything did and a buffer is
  // free; `frame` asks the compositor to say when it has shown it. Says
  // whether it committed.
  bool Commit(wl_callback_listener const* frame = nullptr, void* data = nullptr);
  // The compositor let go of a buffer: a change left waiting goes out in it.
  void Released(wl_buffer* buffer);

  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override;
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override;
  [[nodiscard]] Status Check(Operation operation) override;

 private:
  void Refill();
  void CopyStale(std::size_t buffer);

  const Display& display_;
  wl_surface* surface_ = nullptr;
  const Session* session_ = nullptr;
  Size size_;
  int scale_ = 1;
  bool scale_sent_ = true;
  std::vector<std::uint32_t> picture_;  // the window as it is to look, row by row
  std::array<ShmBuffer, BufferTurns::kBuffers> buffers_;
  BufferTurns turns_;
  DamageRects damage_;
  bool failed_ = false;  // no buffer could be made
  wl_callback_listener const* frame_ = nullptr;
  void* frame_data_ = nullptr;
};

}  // namespace host::wayland
