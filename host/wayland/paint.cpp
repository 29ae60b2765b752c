#include "host/wayland/paint.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "host/common/panels.h"
#include "host/linux/signals.h"
#include "host/wayland/damage.h"

namespace host::wayland {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr Colour kWindowFrame = 0x80000006;  // the system colour a panel's border is drawn in

const wl_buffer_listener kBuffer{
    .release = [](void* data, wl_buffer* buffer) { static_cast<Painter*>(data)->Released(buffer); },
};

PixelRect Clipped(const PixelRect& rect, Size size) {
  const int x0 = std::max(rect.x, 0);
  const int y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, size.width);
  const int y1 = std::min(rect.y + rect.height, size.height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

bool ShmBuffer::Make(wl_shm* shm, Size size) {
  Free();
  const int stride = size.width * kBytesPerPixel;
  bytes_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
  const int fd = memfd_create("rosefall", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  pixels_ = static_cast<std::uint32_t*>(memory);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  return true;
}

// A buffer the compositor still holds may be destroyed: the surface has a new
// one attached before anything shows it again.
void ShmBuffer::Free() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
  buffer_ = nullptr;
  pixels_ = nullptr;
  bytes_ = 0;
}

void Painter::Attach(wl_surface* surface, const Session& session) {
  surface_ = surface;
  session_ = &session;
}

void Painter::Resize(Size pixels, int scale) {
  if (scale != scale_) scale_sent_ = false;
  scale_ = scale;
  size_ = pixels;
  picture_.assign(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height), 0);
  Refill();
  failed_ = false;
  for (ShmBuffer& buffer : buffers_) {
    if (!buffer.Make(display_.shm(), size_)) {
      failed_ = true;
      continue;
    }
    wl_buffer_add_listener(buffer.buffer(), &kBuffer, this);
  }
  turns_.Reset({0, 0, size_.width, size_.height});
}

// The background, and each panel's face inside its border, as the session
// places them.
void Painter::Refill() {
  std::fill(picture_.begin(), picture_.end(), ToXrgb(session_->back_color()));
  const std::uint32_t frame = ToXrgb(session_->Resolve(kWindowFrame));
  for (const Panel& panel : session_->panels()) {
    const PixelRect& place = panel.place;
    const bool bordered = panel.settings->border_style != BorderStyle::None;
    const std::vector<Colour> face = panel.Face();
    const PixelRect shown = Clipped(place, size_);
    for (int y = shown.y; y < shown.y + shown.height; ++y) {
      for (int x = shown.x; x < shown.x + shown.width; ++x) {
        const int dx = x - place.x;
        const int dy = y - place.y;
        const bool edge = dx == 0 || dy == 0 || dx == place.width - 1 || dy == place.height - 1;
        // X draws a panel's border outside its face, which starts one pixel in.
        picture_[PixelIndex(x, y, size_.width)] =
            bordered && edge ? frame
                             : ToXrgb(face[PixelIndex(bordered ? dx - 1 : dx, bordered ? dy - 1 : dy, place.width)]);
      }
    }
  }
}

void Painter::Paint(std::span<const ColourChange> changes) {
  if (changes.empty() || picture_.empty()) return;
  for (const ColourChange& change : changes) {
    const std::uint32_t pixel = ToXrgb(change.colour);
    for (const PixelPoint& p : change.points) {
      if (p.x < size_.width && p.y < size_.height) picture_[PixelIndex(p.x, p.y, size_.width)] = pixel;
    }
  }
  // Close to exact for the copies into the buffers; joined for the compositor.
  turns_.Changed(damage_.For(changes, kMaxStaleRects));
  static_cast<void>(Commit());
}

void Painter::CopyStale(std::size_t buffer) {
  std::uint32_t* pixels = buffers_[buffer].pixels();
  for (const PixelRect& rect : turns_.Stale(buffer)) {
    const PixelRect area = Clipped(rect, size_);
    for (int y = area.y; y < area.y + area.height; ++y) {
      const std::size_t at = PixelIndex(area.x, y, size_.width);
      std::copy_n(picture_.begin() + static_cast<std::ptrdiff_t>(at), area.width, pixels + at);
    }
  }
}

bool Painter::Commit(wl_callback_listener const* frame, void* data) {
  if (frame != nullptr) {
    frame_ = frame;
    frame_data_ = data;
  }
  // A buffer that could not be made is never free: the routine meets the
  // failure, and nothing is sent.
  const std::optional<std::size_t> next = turns_.Next();
  if (!next || surface_ == nullptr || failed_) return false;
  CopyStale(*next);
  if (!scale_sent_) {
    wl_surface_set_buffer_scale(surface_, scale_);
    scale_sent_ = true;
  }
  wl_surface_attach(surface_, buffers_[*next].buffer(), 0, 0);
  for (const PixelRect& rect : turns_.Pending())
    wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
  if (frame_ != nullptr) {
    wl_callback_add_listener(wl_surface_frame(surface_), frame_, frame_data_);
    frame_ = nullptr;
  }
  wl_surface_commit(surface_);
  turns_.Sent(*next);
  return true;
}

void Painter::Released(wl_buffer* buffer) {
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    if (buffers_[i].buffer() == buffer) turns_.Released(i);
  }
  static_cast<void>(Commit());
}

Nanos Painter::Now() { return MonotonicNow(); }

void Painter::Report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// Wayland has no colour scheme: a system colour resolves as on a plain
// desktop, menu text black, and the rest black too.
Colour Painter::SystemColour(int /*index*/) { return 0x000000; }

// A connection the compositor ended, or a window with no memory to draw in, can
// no longer be drawn on: the routine meets the run-time error.
Status Painter::Check(Operation /*operation*/) { return failed_ || display_.failed() ? kStatusFailed : kStatusOk; }

}  // namespace host::wayland
