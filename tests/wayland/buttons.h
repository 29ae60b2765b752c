/* The buttons the input helpers are told, numbered as X numbers them (as the
 * X11 tests and xdotool do), as the evdev codes Wayland carries. */
#ifndef ROSEFALL_TESTS_WAYLAND_BUTTONS_H
#define ROSEFALL_TESTS_WAYLAND_BUTTONS_H

#include <linux/input-event-codes.h>

/* The code of button 1 (left), 2 (middle) or 3 (right); -1 for any other. */
static inline int linux_button(int x_button) {
  switch (x_button) {
    case 1:
      return BTN_LEFT;
    case 2:
      return BTN_MIDDLE;
    case 3:
      return BTN_RIGHT;
    default:
      return -1;
  }
}

#endif
