/* A pointer for a wlroots compositor, such as sway headless, which has no input
 * device of its own: a client of the virtual-pointer protocol that reads one
 * command a line on its standard input and answers each with "ok" once the
 * compositor has handled it (a round trip), or "error ..." when it cannot:
 *
 *   move X Y WIDTH HEIGHT   the pointer to X, Y in a layout WIDTH x HEIGHT
 *                           (the output's size in the compositor's logical units)
 *   press BUTTON            BUTTON as X numbers them: 1 left, 2 middle, 3 right
 *   release BUTTON
 *   wheel STEPS             the wheel turned STEPS notches (down when positive)
 *
 * It ends at the end of its input, or with status 1 when the compositor goes. */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "buttons.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct helper {
  struct wl_seat *seat;
  struct zwlr_virtual_pointer_manager_v1 *manager;
};

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
  struct helper *helper = data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    helper->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && helper->seat == NULL) {
    helper->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  }
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

/* Sends what one line asks for; false when the line means nothing. */
static int obey(struct zwlr_virtual_pointer_v1 *pointer, const char *line) {
  unsigned x, y, width, height;
  int button, steps;
  char state[16];
  if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4 && width > 0 && height > 0) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
  } else if (sscanf(line, "%15s %d", state, &button) == 2 && linux_button(button) >= 0 &&
             (strcmp(state, "press") == 0 || strcmp(state, "release") == 0)) {
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)linux_button(button),
                                   strcmp(state, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                                               : WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (sscanf(line, "wheel %d", &steps) == 1) {
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
  } else {
    return 0;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return 1;
}

int main(void) {
  struct wl_display *display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "virtual_pointer: cannot connect to the Wayland compositor\n");
    return 1;
  }
  struct helper helper = {NULL, NULL};
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &helper);
  if (wl_display_roundtrip(display) < 0 || helper.manager == NULL) {
    fprintf(stderr, "virtual_pointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1 *pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(helper.manager, helper.seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  setvbuf(stdout, NULL, _IOLBF, 0);
  puts("ready");
  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (!obey(pointer, line)) {
      printf("error: %s", line);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "virtual_pointer: lost the compositor\n");
      return 1;
    }
    puts("ok");
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_disconnect(display);
  return 0;
}
