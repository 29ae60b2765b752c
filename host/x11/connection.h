// The connection to the X server, through XCB: opening it, what happens when it
// is lost, the events and the protocol errors that concern the window, the
// atoms the window's properties need, the screen's visual and the bounds of the
// monitor the window covers.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/raster.h"
#include "host/x11/resources.h"

namespace host::x11 {

// XCB's replies and events are the caller's to free, with free().
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> Owned(T* reply) {
  return Reply<T>(reply, &std::free);
}
using Event = Reply<xcb_generic_event_t>;

// Protocol errors arrive after the request that caused them, with its resource.
// A failure on one of the window's own resources (the window, its panels, its
// drawing contexts) means the window can no longer be drawn on: the next window
// operation of a routine fails, which the routine sees as a run-time error. Any
// other error is benign here.
class ErrorTrap {
 public:
  void Watch(std::uint32_t resource) { watched_.push_back(resource); }
  // An error the server reported about this resource.
  void Record(std::uint32_t resource);
  // The window is gone or broken, as a DestroyNotify from the server says.
  void MarkFailed() { failed_ = true; }
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  std::vector<std::uint32_t> watched_;
  bool failed_ = false;
};

struct Atoms {
  xcb_atom_t wm_protocols = XCB_NONE;
  xcb_atom_t wm_delete_window = XCB_NONE;
  xcb_atom_t net_wm_state = XCB_NONE;
  xcb_atom_t net_wm_state_fullscreen = XCB_NONE;
  xcb_atom_t net_wm_state_skip_taskbar = XCB_NONE;
  xcb_atom_t net_wm_state_skip_pager = XCB_NONE;
  xcb_atom_t net_wm_name = XCB_NONE;
  xcb_atom_t net_wm_window_type = XCB_NONE;
  xcb_atom_t net_wm_window_type_normal = XCB_NONE;
  xcb_atom_t motif_wm_hints = XCB_NONE;
  xcb_atom_t utf8_string = XCB_NONE;
  xcb_atom_t resource_manager = XCB_NONE;
};

// A true-colour visual and the depth it is used at.
struct VisualFormat {
  xcb_visualid_t visual = XCB_NONE;
  std::uint8_t depth = 0;
  PixelFormat pixels;
};

// The server has gone: nothing can be drawn or delivered any more. Says so in
// one line, naming the program, and ends the process at once.
[[noreturn]] void LostConnection(std::string_view program);

class Connection {
 public:
  // Opens the display named by DISPLAY; on failure returns null and says why,
  // in a line that begins with the program's name.
  static std::unique_ptr<Connection> Open(std::string_view program, std::string& error);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&&) = delete;
  Connection& operator=(Connection&&) = delete;
  // Closing the connection frees every resource the program made on the server.
  ~Connection();

  [[nodiscard]] xcb_connection_t* xcb() const { return xcb_; }
  [[nodiscard]] int fd() const { return xcb_get_file_descriptor(xcb_); }
  [[nodiscard]] const xcb_screen_t& screen() const { return *screen_; }
  [[nodiscard]] xcb_window_t root() const { return screen_->root; }
  [[nodiscard]] const Atoms& atoms() const { return atoms_; }
  [[nodiscard]] ErrorTrap& errors() { return errors_; }
  [[nodiscard]] std::string_view program() const { return program_; }
  [[noreturn]] void Lost() const { LostConnection(program_); }

  // A new resource id; the connection is lost when the server has none left.
  [[nodiscard]] std::uint32_t NewId() const;
  // The reply to a request, or null when the server answered with an error.
  // A connection that broke meanwhile ends the process.
  template <class ReplyFunction, class Cookie>
  auto Ask(ReplyFunction reply_function, Cookie cookie) const {
    xcb_generic_error_t* error = nullptr;
    auto reply = Owned(reply_function(xcb_, cookie, &error));
    const Reply<xcb_generic_error_t> owned_error = Owned(error);
    if (!reply && !owned_error) Lost();
    return reply;
  }
  // Sends what XCB has queued: one write.
  void Flush() const;

  // The next event the server has sent, errors left aside for the trap: read
  // from the socket first when `read`, else only what XCB holds already.
  Event NextEvent(bool read);

  // The visual by its id, if it is true colour.
  [[nodiscard]] std::optional<VisualFormat> TrueColour(xcb_visualid_t visual, std::uint8_t depth) const;
  // The server's resource string (RESOURCE_MANAGER on the first screen's root).
  [[nodiscard]] std::string Resources() const;

  // The RandR event base, or -1 without the extension.
  [[nodiscard]] int randr_event_base() const { return randr_event_base_; }
  // The primary monitor as RandR 1.5 describes it, else the primary output's
  // CRTC, else the whole screen.
  [[nodiscard]] PixelRect PrimaryMonitor() const;

 private:
  Connection(std::string_view program, xcb_connection_t* xcb, int screen);
  void QueryRandr();
  [[nodiscard]] std::optional<PixelRect> PrimaryMonitorOfRandr15() const;
  [[nodiscard]] std::optional<PixelRect> PrimaryCrtc() const;

  std::string program_;
  xcb_connection_t* xcb_;
  const xcb_screen_t* screen_;
  ErrorTrap errors_;
  Atoms atoms_;
  int randr_event_base_ = -1;
  bool randr_monitors_ = false;  // the server speaks RandR 1.5
};

}  // namespace host::x11
