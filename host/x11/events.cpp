#include "host/x11/events.h"

#include <xcb/randr.h>

#include <array>

#include "host/x11/paint.h"

namespace host::x11 {
namespace {

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 3;
constexpr std::uint8_t kSentByAnotherClient = 0x80;

// An event as the layout its type has in the protocol.
template <class T>
const T& As(const xcb_generic_event_t& event) {
  return reinterpret_cast<const T&>(event);
}

}  // namespace

bool ActivationLatch::On(ShowingEvent event) {
  if (delivered_ || (event != ShowingEvent::Exposed && event != ShowingEvent::Focused)) return false;
  delivered_ = true;
  return true;
}

Button ButtonFor(unsigned button) {
  if (button == kLeftButton) return Button::Left;
  if (button == kRightButton) return Button::Right;
  return Button::Other;
}

Events::Events(Connection& connection, Session& session, Painter& painter, const EventRoles& roles)
    : connection_(connection), session_(session), painter_(painter), roles_(roles) {}

void Events::Handle(const xcb_generic_event_t& event) {
  const int type = event.response_type & ~kSentByAnotherClient;
  if (type == connection_.randr_event_base() + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
    ScreenChanged();
    return;
  }
  const xcb_window_t surface = roles_.surface;
  switch (type) {
    case XCB_CONFIGURE_NOTIFY:
      if (As<xcb_configure_notify_event_t>(event).window == surface)
        Configured(As<xcb_configure_notify_event_t>(event));
      break;
    case XCB_MAP_NOTIFY:
      if (As<xcb_map_notify_event_t>(event).window == surface) Showing(ShowingEvent::Map);
      break;
    case XCB_UNMAP_NOTIFY:
      if (As<xcb_unmap_notify_event_t>(event).window == surface) Showing(ShowingEvent::Unmap);
      break;
    case XCB_EXPOSE:
      if (As<xcb_expose_event_t>(event).window == surface) Exposed(As<xcb_expose_event_t>(event));
      break;
    case XCB_DESTROY_NOTIFY:
      if (As<xcb_destroy_notify_event_t>(event).window == surface) Destroyed();
      break;
    case XCB_CLIENT_MESSAGE:
      Message(As<xcb_client_message_event_t>(event));
      break;
    default:
      if (roles_.input) Input(type, event);
      break;
  }
}

// Buttons, the pointer taken by a grab, and the focus: the program's only.
void Events::Input(int type, const xcb_generic_event_t& event) {
  switch (type) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& button = As<xcb_button_press_event_t>(event);
      if (button.event != roles_.surface) break;
      if (type == XCB_BUTTON_PRESS) {
        session_.ButtonPressed(ButtonFor(button.detail), button.event_x, button.event_y);
      } else {
        session_.ButtonReleased(ButtonFor(button.detail), button.event_x, button.event_y);
      }
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      // Another client grabbed the pointer: the release of a held button goes to it.
      const auto& crossing = As<xcb_leave_notify_event_t>(event);
      if (crossing.event == roles_.surface && crossing.mode == XCB_NOTIFY_MODE_GRAB) session_.ButtonsLost();
      break;
    }
    case XCB_FOCUS_IN:
      Focused(As<xcb_focus_in_event_t>(event));
      break;
    default:
      break;
  }
}

void Events::Showing(ShowingEvent event) {
  if (latch_.On(event)) session_.Shown();
}

void Events::Configured(const xcb_configure_notify_event_t& event) {
  if (roles_.sized_by_events) session_.Resized(event.width, event.height);
  Showing(ShowingEvent::Configure);
}

// The server has filled the area with the background. Clearing it once more
// orders that fill after every drawing already sent, so the model's view, which
// forgets the drops there, is the server's too, whichever came first.
void Events::Exposed(const xcb_expose_event_t& event) {
  session_.Exposed({event.x, event.y, event.width, event.height});
  xcb_clear_area(connection_.xcb(), 0, roles_.surface, static_cast<std::int16_t>(event.x),
                 static_cast<std::int16_t>(event.y), event.width, event.height);
  Showing(ShowingEvent::Exposed);
}

void Events::Message(const xcb_client_message_event_t& event) {
  const Atoms& atoms = connection_.atoms();
  if (roles_.closable != XCB_NONE && event.window == roles_.closable && event.type == atoms.wm_protocols &&
      event.format == 32 && event.data.data32[0] == atoms.wm_delete_window) {
    session_.Closed();
  }
}

// The focus moving among the window's own children, or a pointer-only
// notification, is no focus arriving.
void Events::Focused(const xcb_focus_in_event_t& event) {
  if (event.event != roles_.surface || event.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
      event.detail == XCB_NOTIFY_DETAIL_POINTER)
    return;
  Showing(ShowingEvent::Focused);
}

void Events::Destroyed() {
  if (roles_.loss == WindowLoss::Ends) {
    session_.Closed();
  } else {
    painter_.WindowLost();
  }
}

// The screen changed size: a maximized window follows its monitor. A window
// manager would do so for a full-screen window anyway; without one, nobody else
// does. A restored window keeps its place.
void Events::ScreenChanged() {
  if (!roles_.follows_monitor || session_.description().form.window_state != WindowState::Maximized) return;
  const PixelRect bounds = connection_.PrimaryMonitor();
  const std::array<std::uint32_t, 4> values{static_cast<std::uint32_t>(bounds.x), static_cast<std::uint32_t>(bounds.y),
                                            static_cast<std::uint32_t>(bounds.width),
                                            static_cast<std::uint32_t>(bounds.height)};
  xcb_configure_window(connection_.xcb(), roles_.surface,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values.data());
}

}  // namespace host::x11
