// The connection to the X server: opening it, what happens when it is lost, the
// events and the protocol errors that concern the window, the atoms the window's
// properties need and the bounds of the monitor the window covers.
//
// Xlib builds the window; the events are read through XCB, which owns the event
// queue, so that sending the drawing of a tick never makes Xlib look for events
// on the socket (its flush does: a poll and a read for nothing, every tick).
#pragma once

#include "host/x11/xlib.h"

#include <memory>
#include <string>
#include <vector>

#include "host/common/raster.h"

namespace host::x11 {

// Protocol errors arrive after the request that caused them, with its resource.
// A failure on one of the window's own resources (the window, its panels, its
// drawing contexts) means the window can no longer be drawn on: the next window
// operation of a routine fails, which the routine sees as a run-time error. Any
// other error is benign here (Xlib's default would end the program for it).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  ErrorTrap(ErrorTrap&&) = delete;
  ErrorTrap& operator=(ErrorTrap&&) = delete;
  ~ErrorTrap();

  void Watch(XID resource) { watched_.push_back(resource); }
  // An error the server reported about this resource.
  void Record(XID resource);
  // The window is gone or broken, as a DestroyNotify from the server says.
  void MarkFailed() { failed_ = true; }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  static int OnError(Display* display, XErrorEvent* error);

  Display* display_;
  std::vector<XID> watched_;
  bool failed_ = false;
};

struct Atoms {
  Atom wm_protocols = kNone;
  Atom wm_delete_window = kNone;
  Atom net_wm_state = kNone;
  Atom net_wm_state_fullscreen = kNone;
  Atom net_wm_state_skip_taskbar = kNone;
  Atom net_wm_state_skip_pager = kNone;
  Atom net_wm_name = kNone;
  Atom net_wm_window_type = kNone;
  Atom net_wm_window_type_normal = kNone;
  Atom motif_wm_hints = kNone;
  Atom utf8_string = kNone;
};

// The server has gone: nothing can be drawn or delivered any more. Says so in
// one line and ends the process at once.
[[noreturn]] void LostConnection();

class Connection {
 public:
  // Opens the display named by DISPLAY; on failure returns null and says why.
  static std::unique_ptr<Connection> Open(std::string& error);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&&) = delete;
  Connection& operator=(Connection&&) = delete;
  // Closing the display frees every resource the program made on the server.
  ~Connection();

  [[nodiscard]] Display* display() const { return display_; }
  [[nodiscard]] xcb_connection_t* xcb() const { return xcb_; }
  [[nodiscard]] int fd() const { return ConnectionNumber(display_); }
  [[nodiscard]] ::Window root() const { return DefaultRootWindow(display_); }
  [[nodiscard]] const Atoms& atoms() const { return atoms_; }
  [[nodiscard]] ErrorTrap& errors() { return *errors_; }

  // The next event the server has sent, errors left aside for the trap: read
  // from the socket first when `read`, else only what XCB holds already.
  bool NextEvent(bool read, XEvent& out);

  // The RandR event base, or -1 without the extension.
  [[nodiscard]] int randr_event_base() const { return randr_event_base_; }
  // The primary monitor as RandR reports it, else the whole screen.
  [[nodiscard]] PixelRect PrimaryMonitor() const;

 private:
  explicit Connection(Display* display);

  Display* display_;
  xcb_connection_t* xcb_;
  std::unique_ptr<ErrorTrap> errors_;
  Atoms atoms_;
  int randr_event_base_ = -1;
};

}  // namespace host::x11
