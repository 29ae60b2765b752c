// A window manager of the smallest kind, for the tests: it maps every window
// that asks at the top-left corner, 40 pixels shorter than the screen (as one
// that keeps a dock strip free does), refuses every other size and place, and
// never gives the focus. It says "ready" on stdout once it manages the screen.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kStrip = 40;  // pixels kept free at the foot of the screen

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};

// Places the window where this manager wants it, whatever it asked for.
void Place(xcb_connection_t* xcb, const xcb_screen_t& screen, xcb_window_t window) {
  const std::array<std::uint32_t, 5> values{0, 0, screen.width_in_pixels,
                                            static_cast<std::uint32_t>(screen.height_in_pixels - kStrip), 0};
  xcb_configure_window(xcb, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                           XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       values.data());
}

}  // namespace

int main() {
  int number = 0;
  xcb_connection_t* xcb = xcb_connect(nullptr, &number);
  if (xcb_connection_has_error(xcb) != 0) {
    std::fprintf(stderr, "short_wm: cannot open the display\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
  for (int i = 0; i < number; ++i) xcb_screen_next(&it);
  const xcb_screen_t& screen = *it.data;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  const std::unique_ptr<xcb_generic_error_t, FreeReply> refused(
      xcb_request_check(xcb, xcb_change_window_attributes_checked(xcb, screen.root, XCB_CW_EVENT_MASK, &mask)));
  if (refused) {
    std::fprintf(stderr, "short_wm: another window manager runs\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (const std::unique_ptr<xcb_generic_event_t, FreeReply> event{xcb_wait_for_event(xcb)}) {
    switch (event->response_type & 0x7F) {
      case XCB_MAP_REQUEST: {
        const auto& request = reinterpret_cast<const xcb_map_request_event_t&>(*event);
        Place(xcb, screen, request.window);
        xcb_map_window(xcb, request.window);
        break;
      }
      case XCB_CONFIGURE_REQUEST:
        Place(xcb, screen, reinterpret_cast<const xcb_configure_request_event_t&>(*event).window);
        break;
      default:
        break;  // client messages (full screen, focus) are ignored
    }
    xcb_flush(xcb);
  }
  return 0;
}
