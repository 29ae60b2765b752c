// What the X server says about the window, translated into calls on the session:
// when the window counts as shown, buttons, focus, exposures, resizes, the
// monitor changing, the close and the window's end. The program and the
// screen-saver hack share it; what differs between them is in EventRoles.
#pragma once

#include <xcb/xcb.h>

#include "host/common/session.h"
#include "host/x11/connection.h"

namespace host::x11 {

class Painter;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What the window system reports about the window's showing.
enum class ShowingEvent {
  Configure,  // the window has a new size or place
  Map,        // the window is mapped
  Unmap,
  Exposed,  // part of the window is visible and was repainted
  Focused,  // the window received the focus
};

// The window counts as shown the first time it is exposed (only a viewable
// window is), or takes the focus if that comes first: whatever size the window
// manager gave it then, which the session follows from then on. A mapped window
// that is never exposed (its parent unmapped) has not been seen yet.
class ActivationLatch {
 public:
  // True exactly once: for the event at which the window is first shown.
  bool On(ShowingEvent event);

 private:
  bool delivered_ = false;
};

// The core protocol's buttons: 1 is the left, 3 the right; the middle one and
// the wheel's 4 to 7 are others.
Button ButtonFor(unsigned button);

// What the surface window's destruction means.
enum class WindowLoss {
  Fails,  // the next window operation fails: the window was the program's own
  Ends,   // a normal end: the daemon took the hack's window away
};

// How one program's windows take part.
struct EventRoles {
  xcb_window_t surface = XCB_NONE;   // the window drawn on
  xcb_window_t closable = XCB_NONE;  // the top-level window a window manager may close, if it is ours
  bool input = true;                 // buttons and focus reach the session
  bool sized_by_events = true;       // the session takes its size from the surface's configure events
  bool follows_monitor = true;       // a maximized surface follows the primary monitor's changes
  WindowLoss loss = WindowLoss::Fails;
};

class Events {
 public:
  Events(Connection& connection, Session& session, Painter& painter, const EventRoles& roles);

  // Translates one event; the caller checks the session's running() after it.
  void Handle(const xcb_generic_event_t& event);

 private:
  void Input(int type, const xcb_generic_event_t& event);
  void Showing(ShowingEvent event);
  void Configured(const xcb_configure_notify_event_t& event);
  void Exposed(const xcb_expose_event_t& event);
  void Message(const xcb_client_message_event_t& event);
  void Focused(const xcb_focus_in_event_t& event);
  void Destroyed();
  void ScreenChanged();

  Connection& connection_;
  Session& session_;
  Painter& painter_;
  EventRoles roles_;
  ActivationLatch latch_;
};

}  // namespace host::x11
