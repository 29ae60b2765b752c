#include "host/x11saver/events.h"

namespace host::saver {

void Events::Handle(const XEvent& event) {
  if (event.type == ClientMessage && host_.own && event.xany.window == host_.window) {
    OnMessage(event.xclient);
    return;
  }
  if (event.xany.window != scene_) return;
  switch (event.type) {
    case MapNotify:
      session_.Shown();
      break;
    case x11::kExposeEvent:
      OnExpose(event.xexpose);
      break;
    case DestroyNotify:
      window_gone_ = true;
      break;
    default:
      break;
  }
}

// The scene's size is the hack's own doing: the session takes it from here,
// not from the scene's configure events, which may tell of a size already left
// behind. The round trip also brings in every event sent before it, so that a
// destruction that came first is known before the next tick draws.
void Events::FollowHost() {
  const std::optional<x11::Size> size = HostSize(connection_, host_.window);
  if (!size) {
    window_gone_ = true;
    return;
  }
  const Geometry& now = session_.geometry();
  if (size->width == now.width && size->height == now.height) return;
  XResizeWindow(connection_.display(), scene_, static_cast<unsigned>(size->width), static_cast<unsigned>(size->height));
  session_.Resized(size->width, size->height);
}

// The server has filled the area with the background. Clearing it once more
// orders that fill after every drawing already sent, so the model's view, which
// forgets the drops there, is the server's too, whichever came first.
void Events::OnExpose(const XExposeEvent& event) {
  session_.Exposed({event.x, event.y, event.width, event.height});
  XClearArea(connection_.display(), scene_, event.x, event.y, static_cast<unsigned>(event.width),
             static_cast<unsigned>(event.height), False);
}

void Events::OnMessage(const XClientMessageEvent& event) {
  const x11::Atoms& atoms = connection_.atoms();
  const bool close = event.message_type == atoms.wm_protocols && event.format == 32 &&
                     static_cast<Atom>(event.data.l[0]) == atoms.wm_delete_window;
  if (close) session_.Closed();
}

}  // namespace host::saver
