// The least a Wayland client on a 64 Hz timer can cost a compositor and itself
// while it shows something that changes: a full-screen xdg-shell window of
// wl_shm buffers at the output's size, one pixel of which changes each tick,
// committed with a one-pixel damage rectangle at the same deadlines as the
// program. What it measures is the floor under the program's figure: the price
// of the wakeups and of one commit a tick, with no drawing to speak of.
//
// With --spots N it changes N spots of 3x3 pixels a tick instead, spread over
// the window at places that change every tick, each committed as a rectangle of
// its own: what a client showing N small things moving apart at once costs at
// the least, whatever it draws. It is the floor under any rain of N drops.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kTickNanos = 15'625'000;  // 64 a second
constexpr int kBytesPerPixel = 4;
constexpr int kSpotSide = 3;

std::int64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

struct Buffer {
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;  // in the client's one mapping
  bool busy = false;
};

struct Client {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  std::array<Buffer, 2> buffers{};
  void* mapping = nullptr;  // both buffers' pixels, one after the other
  std::size_t mapped_bytes = 0;
  int width = 0;  // the size the compositor asked for, 0 while it leaves it to us
  int height = 0;
  int shown_width = 0;  // the size of the buffers
  int shown_height = 0;
  int spots = 0;           // 0: one pixel a tick
  std::uint32_t seed = 1;  // where the next spot goes
  bool configured = false;
  bool closed = false;
  bool failed = false;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t /*version*/) {
  auto* client = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    client->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client->wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnPing(void* /*data*/, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); }

const xdg_wm_base_listener kWmBaseListener = {OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* client = static_cast<Client*>(data);
  xdg_surface_ack_configure(surface, serial);
  client->configured = true;
}

const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel* /*toplevel*/, std::int32_t width, std::int32_t height,
                         wl_array* /*states*/) {
  auto* client = static_cast<Client*>(data);
  client->width = width;
  client->height = height;
}

void OnToplevelClose(void* data, xdg_toplevel* /*toplevel*/) { static_cast<Client*>(data)->closed = true; }

// Bound at version 1, the window hears of no bounds or capabilities.
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

void OnRelease(void* data, wl_buffer* /*buffer*/) { static_cast<Buffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {OnRelease};

void FreeBuffers(Client& client) {
  for (Buffer& buffer : client.buffers) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    buffer = Buffer{};
  }
  if (client.mapping != nullptr) munmap(client.mapping, client.mapped_bytes);
  client.mapping = nullptr;
}

// Two black buffers of the size given, in one shared-memory file.
bool MakeBuffers(Client& client, int width, int height) {
  FreeBuffers(client);
  const int stride = width * kBytesPerPixel;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  const std::size_t total = client.buffers.size() * bytes;
  const int fd = memfd_create("rosefall-floor", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* mapped = ftruncate(fd, static_cast<off_t>(total)) == 0
                     ? mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (mapped == MAP_FAILED) {
    close(fd);
    return false;
  }
  client.mapping = mapped;
  client.mapped_bytes = total;
  wl_shm_pool* pool = wl_shm_create_pool(client.shm, fd, static_cast<std::int32_t>(total));
  for (std::size_t i = 0; i < client.buffers.size(); ++i) {
    Buffer& buffer = client.buffers[i];
    buffer.pixels = static_cast<std::uint32_t*>(mapped) + i * bytes / sizeof(std::uint32_t);
    buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * bytes), width, height, stride,
                                              WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
  }
  wl_shm_pool_destroy(pool);
  close(fd);
  client.shown_width = width;
  client.shown_height = height;
  return true;
}

// A spot at the next place of a small linear congruential sequence, drawn in
// the shade and damaged alone.
void DrawSpot(Client& client, Buffer& buffer, std::uint32_t shade) {
  if (client.shown_width < kSpotSide || client.shown_height < kSpotSide) return;
  client.seed = client.seed * 1664525U + 1013904223U;
  const int x = static_cast<int>((client.seed >> 8U) % static_cast<std::uint32_t>(client.shown_width - kSpotSide + 1));
  client.seed = client.seed * 1664525U + 1013904223U;
  const int y = static_cast<int>((client.seed >> 8U) % static_cast<std::uint32_t>(client.shown_height - kSpotSide + 1));
  for (int row = y; row < y + kSpotSide; ++row) {
    std::uint32_t* pixel = buffer.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(client.shown_width);
    for (int column = x; column < x + kSpotSide; ++column) pixel[column] = shade;
  }
  wl_surface_damage_buffer(client.surface, x, y, kSpotSide, kSpotSide);
}

// One tick: the free buffer with its corner pixel set to this tick's shade,
// committed with that pixel as its only damage. Both buffers are black
// elsewhere, so the one pixel is all that differs from what is shown. With
// spots, each spot is this tick's shade and its own damage; spots of earlier
// ticks stay behind in both buffers, in shades too dark to tell from black.
// With both buffers still held by the compositor, the tick commits nothing.
void Tick(Client& client, std::int64_t tick) {
  const int width = client.width > 0 ? client.width : 1;
  const int height = client.height > 0 ? client.height : 1;
  if (width != client.shown_width || height != client.shown_height) {
    if (!MakeBuffers(client, width, height)) {
      std::fprintf(stderr, "rosefall-floor: no shared memory for the buffers\n");
      client.failed = true;
      return;
    }
  }
  for (Buffer& buffer : client.buffers) {
    if (buffer.busy) continue;
    const std::uint32_t shade = (tick % 2 == 0) ? 0x000001U : 0x000002U;
    wl_surface_attach(client.surface, buffer.buffer, 0, 0);
    if (client.spots == 0) {
      buffer.pixels[0] = shade;
      wl_surface_damage_buffer(client.surface, 0, 0, 1, 1);
    }
    for (int i = 0; i < client.spots; ++i) DrawSpot(client, buffer, shade);
    wl_surface_commit(client.surface);
    buffer.busy = true;
    return;
  }
}

// Sleeps until the deadline, then handles what the compositor has sent
// meanwhile (its releases and configures), without waking for each; false
// once the connection is gone.
bool WaitUntil(Client& client, std::int64_t deadline) {
  const timespec at{static_cast<time_t>(deadline / kNanosPerSecond), static_cast<long>(deadline % kNanosPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
  while (wl_display_prepare_read(client.display) != 0) {
    if (wl_display_dispatch_pending(client.display) < 0) return false;
  }
  pollfd watch{wl_display_get_fd(client.display), POLLIN, 0};
  if (poll(&watch, 1, 0) > 0) {
    if (wl_display_read_events(client.display) < 0) return false;
  } else {
    wl_display_cancel_read(client.display);
  }
  return wl_display_dispatch_pending(client.display) >= 0;
}

int Run(Client& client) {
  wl_registry* registry = wl_display_get_registry(client.display);
  wl_registry_add_listener(registry, &kRegistryListener, &client);
  wl_display_roundtrip(client.display);
  if (client.compositor == nullptr || client.shm == nullptr || client.wm_base == nullptr) {
    std::fprintf(stderr, "rosefall-floor: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
    return 1;
  }
  xdg_wm_base_add_listener(client.wm_base, &kWmBaseListener, &client);
  client.surface = wl_compositor_create_surface(client.compositor);
  client.shell_surface = xdg_wm_base_get_xdg_surface(client.wm_base, client.surface);
  xdg_surface_add_listener(client.shell_surface, &kSurfaceListener, &client);
  client.toplevel = xdg_surface_get_toplevel(client.shell_surface);
  xdg_toplevel_add_listener(client.toplevel, &kToplevelListener, &client);
  xdg_toplevel_set_title(client.toplevel, "rosefall-floor");
  xdg_toplevel_set_fullscreen(client.toplevel, nullptr);
  wl_surface_commit(client.surface);
  while (!client.configured) {
    if (wl_display_dispatch(client.display) < 0) return 1;
  }
  for (std::int64_t tick = 0, deadline = Now();; ++tick, deadline += kTickNanos) {
    if (!WaitUntil(client, deadline)) return 1;
    if (client.closed) return 0;
    Tick(client, tick);
    if (client.failed || (wl_display_flush(client.display) < 0 && errno != EAGAIN)) return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Client client;
  if (argc == 3 && std::strcmp(argv[1], "--spots") == 0) {
    client.spots = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: rosefall-wayland-floor [--spots N]\n");
    return 2;
  }
  client.display = wl_display_connect(nullptr);
  if (client.display == nullptr) {
    std::fprintf(stderr, "rosefall-floor: cannot connect to the Wayland compositor\n");
    return 1;
  }
  const int status = Run(client);
  FreeBuffers(client);
  wl_display_disconnect(client.display);
  return status;
}
