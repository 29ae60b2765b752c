/* A seat for weston headless, which has none: a module (weston --modules) that
 * adds a pointer and a keyboard and drives them from the test through the
 * socket whose descriptor ROSEFALL_WESTON_INPUT_FD names. Each line is one
 * command, answered with "ok" once the compositor has sent its events to its
 * clients' queues, or "error ..." when it means nothing:
 *
 *   move X Y WIDTH HEIGHT   the pointer to X, Y of the output's WIDTH x HEIGHT
 *                           logical units (the layout starts at the output's corner)
 *   press BUTTON            BUTTON as X numbers them: 1 left, 2 middle, 3 right
 *   release BUTTON
 *   wheel STEPS             the wheel turned STEPS notches (down when positive)
 *   key CODE down|up        a key by its evdev code
 *
 * The kiosk shell shows no window until a seat exists, so the module is what
 * makes the program's window appear at all. The calls that feed a seat are
 * libweston's backend interface, exported by libweston-10 though its header is
 * not installed; their declarations are here. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <libweston/libweston.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <weston.h>

#include "buttons.h"

void weston_seat_init(struct weston_seat *seat, struct weston_compositor *compositor, const char *name);
void weston_seat_release(struct weston_seat *seat);
int weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_axis(struct weston_seat *seat, const struct timespec *time, struct weston_pointer_axis_event *event);
void notify_axis_source(struct weston_seat *seat, uint32_t source);
void notify_pointer_frame(struct weston_seat *seat);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct fifo_input {
  struct weston_compositor *compositor;
  struct weston_seat seat;
  struct wl_event_source *source;
  struct wl_listener destroyed;
  int fd;
  char line[256];
  size_t used;
};

/* Feeds the seat what one line asks for; false when the line means nothing. */
static int obey(struct fifo_input *input, const char *line) {
  struct timespec now;
  weston_compositor_get_time(&now);
  double x, y, width, height;
  int button, steps;
  unsigned code;
  char word[16];
  if (sscanf(line, "move %lf %lf %lf %lf", &x, &y, &width, &height) == 4) {
    struct weston_output *output;
    output = wl_container_of(input->compositor->output_list.next, output, link);
    notify_motion_absolute(&input->seat, &now, output->x + x, output->y + y);
  } else if (sscanf(line, "%15s %d", word, &button) == 2 && linux_button(button) >= 0 &&
             (strcmp(word, "press") == 0 || strcmp(word, "release") == 0)) {
    notify_button(&input->seat, &now, linux_button(button),
                  strcmp(word, "press") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (sscanf(line, "wheel %d", &steps) == 1) {
    struct weston_pointer_axis_event event = {
        .axis = WL_POINTER_AXIS_VERTICAL_SCROLL, .value = 15.0 * steps, .has_discrete = true, .discrete = steps};
    notify_axis_source(&input->seat, WL_POINTER_AXIS_SOURCE_WHEEL);
    notify_axis(&input->seat, &now, &event);
  } else if (sscanf(line, "key %u %15s", &code, word) == 2 && (strcmp(word, "down") == 0 || strcmp(word, "up") == 0)) {
    notify_key(&input->seat, &now, code,
               strcmp(word, "down") == 0 ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
               STATE_UPDATE_AUTOMATIC);
    return 1;
  } else {
    return 0;
  }
  notify_pointer_frame(&input->seat);
  return 1;
}

static void answer(struct fifo_input *input, const char *text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t sent = write(input->fd, text, left);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    text += sent;
    left -= (size_t)sent;
  }
}

static void stop(struct fifo_input *input) {
  if (input->source != NULL) wl_event_source_remove(input->source);
  input->source = NULL;
  if (input->fd >= 0) close(input->fd);
  input->fd = -1;
}

static int on_readable(int fd, uint32_t mask, void *data) {
  struct fifo_input *input = data;
  ssize_t got = read(fd, input->line + input->used, sizeof input->line - 1 - input->used);
  if (got <= 0 && (got == 0 || errno != EAGAIN)) {
    (void)mask;
    stop(input); /* the test is gone: the seat stays, still */
    return 0;
  }
  input->used += (size_t)got;
  input->line[input->used] = '\0';
  char *end;
  while ((end = strchr(input->line, '\n')) != NULL) {
    *end = '\0';
    if (obey(input, input->line)) {
      answer(input, "ok\n");
    } else {
      answer(input, "error: ");
      answer(input, input->line);
      answer(input, "\n");
    }
    input->used -= (size_t)(end + 1 - input->line);
    memmove(input->line, end + 1, input->used + 1);
  }
  if (input->used == sizeof input->line - 1) input->used = 0; /* a line too long to mean anything */
  return 0;
}

static void on_compositor_destroyed(struct wl_listener *listener, void *data) {
  struct fifo_input *input;
  input = wl_container_of(listener, input, destroyed);
  (void)data;
  stop(input);
  weston_seat_release(&input->seat);
  free(input);
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  (void)argc;
  (void)argv;
  const char *named = getenv("ROSEFALL_WESTON_INPUT_FD");
  char *end = NULL;
  long fd = named != NULL ? strtol(named, &end, 10) : -1;
  if (named == NULL || *end != '\0' || fd < 0 || fcntl((int)fd, F_GETFD) < 0) {
    weston_log("weston_input: ROSEFALL_WESTON_INPUT_FD names no open descriptor\n");
    return -1;
  }
  struct fifo_input *input = calloc(1, sizeof *input);
  if (input == NULL) return -1;
  input->compositor = compositor;
  input->fd = (int)fd;
  fcntl(input->fd, F_SETFD, FD_CLOEXEC); /* weston's own clients need not hold it */
  weston_seat_init(&input->seat, compositor, "rosefall-test");
  weston_seat_init_pointer(&input->seat);
  if (weston_seat_init_keyboard(&input->seat, NULL) < 0) weston_log("weston_input: no keyboard\n");
  input->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), input->fd,
                                       WL_EVENT_READABLE, on_readable, input);
  weston_compositor_add_destroy_listener_once(compositor, &input->destroyed, on_compositor_destroyed);
  return 0;
}
