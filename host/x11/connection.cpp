/*
 * Opens the X display, gathers the atoms and the RandR level once while the connection is being
 * built, and then answers questions about the screen and hands out events. Queries go through Ask,
 * where a server error comes back as a null reply and turns into a fallback value, while a broken
 * connection ends the process. Protocol errors that arrive among the events are passed to the
 * error trap, so callers of NextEvent see events only.
 */
#include "host/x11/connection.h"

#include <unistd.h>
#include <xcb/randr.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace host::x11 {
namespace {

// The order is that of the members of Atoms: InternAtoms fills the struct by position, so a name
// added or moved here must be matched both there and in its return statement. A mismatch still
// compiles, as all members have the same type.
constexpr std::array<std::string_view, 12> kAtomNames{"WM_PROTOCOLS",
                                                      "WM_DELETE_WINDOW",
                                                      "_NET_WM_STATE",
                                                      "_NET_WM_STATE_FULLSCREEN",
                                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                                      "_NET_WM_STATE_SKIP_PAGER",
                                                      "_NET_WM_NAME",
                                                      "_NET_WM_WINDOW_TYPE",
                                                      "_NET_WM_WINDOW_TYPE_NORMAL",
                                                      "_MOTIF_WM_HINTS",
                                                      "UTF8_STRING",
                                                      "RESOURCE_MANAGER"};

constexpr std::uint8_t kErrorResponse = 0;
// The resource string is read whole, up to this many 32-bit words.
constexpr std::uint32_t kResourcesMaxWords = 1U << 20U;

// An empty DISPLAY counts as unset. For a program "demo" and DISPLAY ":1" the line is: demo:
// cannot open display ":1".
std::string CannotOpen(std::string_view program) {
  const char* name = std::getenv("DISPLAY");
  const std::string prefix = std::string(program) + ": ";
  if (name == nullptr || *name == '\0') return prefix + "no display: DISPLAY is not set";
  return prefix + "cannot open display \"" + name + "\"";
}

// Null when the number is past the last screen: with one screen, number 1 steps once, rem falls to
// 0 and there is nothing to point at. The result points into the setup data XCB holds, so it lives
// only as long as the connection.
const xcb_screen_t* NthScreen(xcb_connection_t* xcb, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
  for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data : nullptr;
}

// Every atom asked for at once, then every answer: one round trip.
Atoms InternAtoms(const Connection& connection) {
  std::array<xcb_intern_atom_cookie_t, kAtomNames.size()> cookies{};
  for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
    // The 0 is only_if_exists: the server creates a name it doesn't know yet, so XCB_NONE below
    // stands for a failed request, not for an unknown name.
    cookies[i] =
        xcb_intern_atom(connection.xcb(), 0, static_cast<std::uint16_t>(kAtomNames[i].size()), kAtomNames[i].data());
  }
  std::array<xcb_atom_t, kAtomNames.size()> got{};
  for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
    const auto reply = connection.Ask(xcb_intern_atom_reply, cookies[i]);
    got[i] = reply ? reply->atom : XCB_NONE;
  }
  return {got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8], got[9], got[10], got[11]};
}

}  // namespace

// A core dump would say nothing useful.
void LostConnection(std::string_view program) {
  // Built first and written with one call, past stdio. _exit then skips exit handlers and static
  // destructors, which might still use the dead connection.
  const std::string line = std::string(program) + ": lost the connection to the display\n";
  const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(written);
  _exit(1);
}

// An error on an unwatched resource is dropped. Once set, failed_ stays set.
void ErrorTrap::Record(std::uint32_t resource) {
  if (std::find(watched_.begin(), watched_.end(), resource) != watched_.end()) failed_ = true;
}

std::unique_ptr<Connection> Connection::Open(std::string_view program, std::string& error) {
  int screen = 0;
  // xcb_connect returns a connection object even on failure, so the error state has to be asked
  // for and the object released either way.
  xcb_connection_t* xcb = xcb_connect(nullptr, &screen);
  // The error check must come first: a failed connection has no setup data for NthScreen to walk.
  if (xcb_connection_has_error(xcb) != 0 || NthScreen(xcb, screen) == nullptr) {
    xcb_disconnect(xcb);
    error = CannotOpen(program);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(program, xcb, screen));
}

// The atoms are asked for in the body because Ask already needs xcb_, and program_ too if the
// connection breaks.
Connection::Connection(std::string_view program, xcb_connection_t* xcb, int screen)
    : program_(program), xcb_(xcb), screen_(NthScreen(xcb, screen)) {
  atoms_ = InternAtoms(*this);
  QueryRandr();
}

Connection::~Connection() { xcb_disconnect(xcb_); }

std::uint32_t Connection::NewId() const {
  const std::uint32_t id = xcb_generate_id(xcb_);
  if (id == static_cast<std::uint32_t>(-1)) Lost();
  return id;
}

void Connection::Flush() const {
  if (xcb_flush(xcb_) <= 0) Lost();
}

// Errors are recorded and skipped until an event turns up or nothing is left. With an error and
// then an expose waiting, one call records the error and returns the expose.
Event Connection::NextEvent(bool read) {
  for (;;) {
    Event event = Owned(read ? xcb_poll_for_event(xcb_) : xcb_poll_for_queued_event(xcb_));
    if (!event) {
      // A null event means either an empty queue or a broken connection; only the error state
      // tells them apart.
      if (xcb_connection_has_error(xcb_) != 0) Lost();
      return Owned<xcb_generic_event_t>(nullptr);
    }
    read = false;  // one read takes in all the socket has
    if (event->response_type != kErrorResponse) return event;
    errors_.Record(reinterpret_cast<const xcb_generic_error_t*>(event.get())->resource_id);
  }
}

// All depths are searched for the id, and the depth in the result is the one the caller gave.
std::optional<VisualFormat> Connection::TrueColour(xcb_visualid_t visual, std::uint8_t depth) const {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen_); d.rem > 0; xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != visual) continue;
      if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
      return VisualFormat{visual, depth, {v.data->red_mask, v.data->green_mask, v.data->blue_mask}};
    }
  }
  return std::nullopt;
}

std::string Connection::Resources() const {
  const auto reply = Ask(xcb_get_property_reply, xcb_get_property(xcb_, 0, root(), atoms_.resource_manager,
                                                                  XCB_ATOM_STRING, 0, kResourcesMaxWords));
  // A property that doesn't exist comes back as a valid reply with format 0, so it too gives an
  // empty string.
  if (!reply || reply->format != 8) return {};
  const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  // The value has no terminating null, so its length is passed along; the string copies the bytes
  // before the reply is freed.
  return {text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

// The extension is asked for the version this backend speaks: the server
// answers requests as that version defines them.
void Connection::QueryRandr() {
  // XCB caches this reply and keeps ownership, so it must not be wrapped in Owned.
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(xcb_, &xcb_randr_id);
  if (randr == nullptr || randr->present == 0) return;
  const auto version = Ask(xcb_randr_query_version_reply, xcb_randr_query_version(xcb_, 1, 5));
  // Versions 1.0 and 1.1 leave the event base at -1, which PrimaryMonitor takes as no RandR at
  // all.
  if (!version || (version->major_version == 1 && version->minor_version < 2)) return;
  randr_event_base_ = randr->first_event;
  // Version 1.3 sets the event base but not this flag, so only the CRTC route is tried.
  randr_monitors_ = version->major_version > 1 || version->minor_version >= 5;
}

PixelRect Connection::PrimaryMonitor() const {
  if (randr_event_base_ >= 0) {
    if (const std::optional<PixelRect> monitor = PrimaryMonitorOfRandr15()) return *monitor;
    if (const std::optional<PixelRect> crtc = PrimaryCrtc()) return *crtc;
  }
  // The root's size now: the screen may have changed since the connection opened.
  const auto root_geometry = Ask(xcb_get_geometry_reply, xcb_get_geometry(xcb_, root()));
  // The size from connection time serves only when the server refuses the geometry request.
  if (!root_geometry) return {0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
  return {0, 0, root_geometry->width, root_geometry->height};
}

// A monitor is the part of the screen the server describes as one: an output's
// CRTC by default, or a part of one (or several) that a user set.
std::optional<PixelRect> Connection::PrimaryMonitorOfRandr15() const {
  if (!randr_monitors_) return std::nullopt;
  // The 1 asks for active monitors only.
  const auto reply = Ask(xcb_randr_get_monitors_reply, xcb_randr_get_monitors(xcb_, root(), 1));
  if (!reply) return std::nullopt;
  for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& monitor = *it.data;
    if (monitor.primary != 0 && monitor.width > 0 && monitor.height > 0)
      return PixelRect{monitor.x, monitor.y, monitor.width, monitor.height};
  }
  return std::nullopt;
}

// The CRTC that shows the primary output, if it is lit.
std::optional<PixelRect> Connection::PrimaryCrtc() const {
  // Three round trips in turn, as each request needs an id from the reply before it.
  const auto primary = Ask(xcb_randr_get_output_primary_reply, xcb_randr_get_output_primary(xcb_, root()));
  if (!primary || primary->output == XCB_NONE) return std::nullopt;
  const auto output =
      Ask(xcb_randr_get_output_info_reply, xcb_randr_get_output_info(xcb_, primary->output, XCB_CURRENT_TIME));
  if (!output || output->crtc == XCB_NONE) return std::nullopt;
  const auto crtc = Ask(xcb_randr_get_crtc_info_reply, xcb_randr_get_crtc_info(xcb_, output->crtc, XCB_CURRENT_TIME));
  if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
  return PixelRect{crtc->x, crtc->y, crtc->width, crtc->height};
}

}  // namespace host::x11
