#include "host/x11saver/events.h"

#include <array>

namespace host::saver {

// The scene's size is the hack's own doing: the session takes it from here,
// not from the scene's configure events, which may tell of a size already left
// behind. The round trip also brings in every event sent before it, so that a
// destruction that came first is known before the next tick draws.
void HostFollower::BeforeTick() {
  const std::optional<x11::Size> size = HostSize(connection_, host_.window);
  if (!size) {
    session_.Closed();  // the daemon took its window away: the normal end
    return;
  }
  const Geometry& now = session_.geometry();
  if (size->width == now.width && size->height == now.height) return;
  const std::array<std::uint32_t, 2> values{static_cast<std::uint32_t>(size->width),
                                            static_cast<std::uint32_t>(size->height)};
  xcb_configure_window(connection_.xcb(), scene_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values.data());
  session_.Resized(size->width, size->height);
}

}  // namespace host::saver
