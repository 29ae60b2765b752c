#include "host/x11/events.h"

#include "host/x11/paint.h"

namespace host::x11 {
namespace {

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 3;

Size SizeOf(PixelRect rect) { return {rect.width, rect.height}; }

}  // namespace

bool ActivationLatch::On(const PlatformEvent& event) {
  using Kind = PlatformEvent::Kind;
  switch (event.kind) {
    case Kind::Configure:
      window_ = event.size;
      break;
    case Kind::Bounds:
      full_ = event.size;
      break;
    case Kind::Map:
    case Kind::Exposed:
      mapped_ = true;
      break;  // only a viewable window is exposed
    case Kind::Unmap:
      mapped_ = false;
      break;
  }
  if (delivered_ || !Ready()) return false;
  delivered_ = true;
  return true;
}

Button ButtonFor(unsigned button) {
  if (button == kLeftButton) return Button::Left;
  if (button == kRightButton) return Button::Right;
  return Button::Other;
}

Events::Events(Connection& connection, Session& session, Painter& painter, ::Window window)
    : connection_(connection),
      session_(session),
      painter_(painter),
      window_(window),
      latch_({session.geometry().width, session.geometry().height},
             {session.geometry().width, session.geometry().height}) {}

void Events::Handle(XEvent& event) {
  using Kind = PlatformEvent::Kind;
  if (event.type == connection_.randr_event_base() + RRScreenChangeNotify) {
    ScreenChanged(event);
    return;
  }
  if (event.xany.window != window_) return;
  switch (event.type) {
    case ConfigureNotify:
      Configured(event.xconfigure);
      break;
    case MapNotify:
      Showing({Kind::Map, {}});
      break;
    case UnmapNotify:
      Showing({Kind::Unmap, {}});
      break;
    case kExposeEvent:
      Exposed(event.xexpose);
      Showing({Kind::Exposed, {}});
      break;
    case ButtonPress:
      session_.ButtonPressed(ButtonFor(event.xbutton.button), event.xbutton.x, event.xbutton.y);
      break;
    case ButtonRelease:
      session_.ButtonReleased(ButtonFor(event.xbutton.button), event.xbutton.x, event.xbutton.y);
      break;
    case LeaveNotify:
      // Another client grabbed the pointer: the release of a held button goes to it.
      if (event.xcrossing.mode == NotifyGrab) session_.ButtonsLost();
      break;
    case ClientMessage:
      Message(event.xclient);
      break;
    case DestroyNotify:
      painter_.WindowLost();
      break;
    default:
      break;
  }
}

void Events::Showing(const PlatformEvent& event) {
  if (latch_.On(event)) session_.Shown();
}

void Events::Configured(const XConfigureEvent& event) {
  session_.Resized(event.width, event.height);
  Showing({PlatformEvent::Kind::Configure, {event.width, event.height}});
}

// The server has filled the area with the background. Clearing it once more
// orders that fill after every drawing already sent, so the model's view, which
// forgets the drops there, is the server's too, whichever came first.
void Events::Exposed(const XExposeEvent& event) {
  session_.Exposed({event.x, event.y, event.width, event.height});
  XClearArea(connection_.display(), window_, event.x, event.y, static_cast<unsigned>(event.width),
             static_cast<unsigned>(event.height), False);
}

void Events::Message(const XClientMessageEvent& event) {
  const Atoms& atoms = connection_.atoms();
  if (event.message_type == atoms.wm_protocols && event.format == 32 &&
      static_cast<Atom>(event.data.l[0]) == atoms.wm_delete_window) {
    session_.Closed();
  }
}

// The screen changed size: a maximized window follows its monitor. A window
// manager would do so for a full-screen window anyway; without one, nobody else
// does. A restored window keeps its place.
void Events::ScreenChanged(XEvent& event) {
  XRRUpdateConfiguration(&event);
  if (session_.description().form.window_state != WindowState::Maximized) return;
  const PixelRect bounds = connection_.PrimaryMonitor();
  XMoveResizeWindow(connection_.display(), window_, bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                    static_cast<unsigned>(bounds.height));
  // The latch only fires once; the monitor's size matters only until it has.
  static_cast<void>(latch_.On({PlatformEvent::Kind::Bounds, SizeOf(bounds)}));
}

}  // namespace host::x11
