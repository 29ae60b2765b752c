/* What weston's output shows, as a binary PPM on standard output, through
 * weston's screenshot interface (weston --debug). weston's own tool writes a
 * PNG through cairo, which reads the fourth byte of each pixel as alpha: an
 * XRGB8888 client leaves that byte 0 there, and its pixels come out black. Here
 * the byte is ignored, as XRGB8888 says. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "weston-screenshooter-client-protocol.h"

/* Binds the compositor's globals, has the first output copied into shared memory and prints the
   pixels as packed RGB. The struct is the state all listeners share: main passes its address as
   their user data, the registry and output callbacks fill it during two roundtrips, and the
   screenshot's done event ends the dispatch loop. The pixels may be read only after that event. */
struct shot {
  struct wl_shm* shm;
  struct wl_output* output;
  struct weston_screenshooter* screenshooter;
  int width, height;
  int done;
};

/* Nothing here is needed, but the slot must be filled: libwayland aborts when an event arrives for
   a NULL listener entry. */
static void on_geometry(void* data, struct wl_output* output, int32_t x, int32_t y, int32_t mm_width, int32_t mm_height,
                        int32_t subpixel, const char* make, const char* model, int32_t transform) {
  (void)data, (void)output, (void)x, (void)y, (void)mm_width, (void)mm_height, (void)subpixel, (void)make, (void)model,
      (void)transform;
}

static void on_mode(void* data, struct wl_output* output, uint32_t flags, int32_t width, int32_t height,
                    int32_t refresh) {
  struct shot* shot = data;
  (void)output, (void)refresh;
  /* An output may list several modes; only the current one gives the size for the buffer. */
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    shot->width = width;
    shot->height = height;
  }
}

/* Bound at version 1, the output sends only its geometry and modes. */
static const struct wl_output_listener output_listener = {on_geometry, on_mode, NULL, NULL, NULL, NULL};

static void on_done(void* data, struct weston_screenshooter* screenshooter) {
  (void)screenshooter;
  ((struct shot*)data)->done = 1;
}

static const struct weston_screenshooter_listener screenshooter_listener = {on_done};

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  struct shot* shot = data;
  (void)version;
  if (strcmp(interface, wl_shm_interface.name) == 0) {
    shot->shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  } else if (strcmp(interface, wl_output_interface.name) == 0 && shot->output == NULL) {
    shot->output = wl_registry_bind(registry, name, &wl_output_interface, 1);
    /* Added straight after the bind, before its events can be dispatched, so the mode is not
       missed. */
    wl_output_add_listener(shot->output, &output_listener, shot);
  } else if (strcmp(interface, weston_screenshooter_interface.name) == 0) {
    shot->screenshooter = wl_registry_bind(registry, name, &weston_screenshooter_interface, 1);
    weston_screenshooter_add_listener(shot->screenshooter, &screenshooter_listener, shot);
  }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static int fail(const char* why) {
  fprintf(stderr, "weston_shot: %s\n", why);
  return 1;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) return fail("cannot connect to the Wayland compositor");
  struct shot shot = {0};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &shot);
  /* The first roundtrip delivers the globals, and on_global sends the binds; the second delivers
     the bound output's mode. With just one, width would still be 0. */
  if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return fail("lost the compositor");
  if (shot.screenshooter == NULL) return fail("no weston_screenshooter: is weston running with --debug?");
  if (shot.shm == NULL || shot.output == NULL || shot.width <= 0) return fail("no wl_shm or no output");
  /* Four bytes a pixel and no padding: 1024 x 640 gives a stride of 4096 and 2621440 bytes. */
  const int stride = shot.width * 4;
  const size_t bytes = (size_t)stride * (size_t)shot.height;
  int fd = memfd_create("weston_shot", MFD_CLOEXEC);
  /* A new memfd is empty, so it must be given its size before the mapping is touched. */
  if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return fail("no shared memory");
  uint8_t* pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return fail("no shared memory");
  struct wl_shm_pool* pool = wl_shm_create_pool(shot.shm, fd, (int32_t)bytes);
  struct wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, shot.width, shot.height, stride, WL_SHM_FORMAT_XRGB8888);
  /* The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
     queued the request, so both can go now. */
  wl_shm_pool_destroy(pool);
  close(fd);
  weston_screenshooter_take_shot(shot.screenshooter, shot.output, buffer);
  /* Dispatching also flushes the queued requests, so the shot is sent here. */
  while (!shot.done) {
    if (wl_display_dispatch(display) < 0) return fail("lost the compositor");
  }
  printf("P6\n%d %d\n255\n", shot.width, shot.height);
  uint8_t* row = malloc((size_t)shot.width * 3);
  if (row == NULL) return fail("out of memory");
  for (int y = 0; y < shot.height; ++y) {
    const uint8_t* in = pixels + (size_t)y * (size_t)stride;
    for (int x = 0; x < shot.width; ++x) {
      uint32_t value;
      /* XRGB8888 is a little-endian word: bytes 56 34 12 00 read as 0x00123456 on a little-endian
         machine and go out as 12 34 56. The shifts and casts drop the top byte. */
      memcpy(&value, in + 4 * x, sizeof value);
      row[3 * x] = (uint8_t)(value >> 16);
      row[3 * x + 1] = (uint8_t)(value >> 8);
      row[3 * x + 2] = (uint8_t)value;
    }
    fwrite(row, 3, (size_t)shot.width, stdout);
  }
  free(row);
  munmap(pixels, bytes);
  wl_buffer_destroy(buffer);
  weston_screenshooter_destroy(shot.screenshooter);
  wl_output_destroy(shot.output);
  wl_shm_destroy(shot.shm);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  /* Output is buffered, so a failed write may show only at this flush. */
  return fflush(stdout) == 0 ? 0 : 1;
}
