// A window made by another program, as the daemon's or a settings dialog's
// preview is: a top-level window of the given size, painted dark blue so that
// any part the hack leaves undrawn shows. With "backing" after the size it keeps
// a backing store, as the daemon's window does, so that what is drawn in it can
// be read back while another window covers it. It prints its id, then obeys commands
// on its standard input, one a line: "resize W H", "destroy", "masks" (which
// prints the events that all clients together have selected on the window); it
// answers each with a line and ends at the end of its input.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned long kDarkBlue = 0x000040;  // on the 8-8-8 visual the tests use
constexpr int kLine = 128;

int Fail(const char* line) {
  std::fprintf(stderr, "parent_window: %s\n", line);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "backing") == 0))
    return Fail("usage: parent_window WIDTH HEIGHT [backing]");
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (width <= 0 || height <= 0) return Fail("the size must be positive");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");

  // Placed by the program itself: the tests run it without a window manager.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = kDarkBlue;
  attributes.override_redirect = True;
  attributes.backing_store = argc == 4 ? Always : NotUseful;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect | CWBackingStore, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);

  char line[kLine];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    unsigned new_width = 0;
    unsigned new_height = 0;
    if (std::sscanf(line, "resize %u %u", &new_width, &new_height) == 2) {
      XResizeWindow(display, window, new_width, new_height);
    } else if (std::strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(display, window);
    } else if (std::strncmp(line, "masks", 5) == 0) {
      XWindowAttributes got{};
      XGetWindowAttributes(display, window, &got);
      std::printf("0x%lx\n", static_cast<unsigned long>(got.all_event_masks));
      std::fflush(stdout);
      continue;
    }
    XSync(display, False);
    std::printf("done\n");
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
