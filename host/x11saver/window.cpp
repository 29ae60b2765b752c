#include "host/x11saver/window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host::saver {
namespace {

constexpr char kResourceName[] = "rosefall-saver";
constexpr char kResourceClass[] = "Rosefall";

// The scene hears of what happens to its own window only: uncovered parts, its
// mapping, its size and its destruction. Buttons and keys are left to pass up
// to the host, which is the daemon's business.
constexpr long kSceneEvents = ExposureMask | StructureNotifyMask;

std::string Hex(::Window window) {
  char text[sizeof(unsigned long) * 2 + 3];
  std::snprintf(text, sizeof text, "0x%lx", window);
  return text;
}

std::optional<x11::VisualFormat> TrueColour(const XWindowAttributes& attributes) {
  Visual* visual = attributes.visual;
  if (visual == nullptr || visual->c_class != TrueColor) return std::nullopt;
  return x11::VisualFormat{visual, attributes.depth, {visual->red_mask, visual->green_mask, visual->blue_mask}};
}

// A plain window the window manager decorates, names and may close, with
// nothing selected on it: the scene inside it hears what the hack needs.
::Window CreateOwnWindow(x11::Connection& connection, const WindowDescription& description) {
  Display* display = connection.display();
  const ::Window window =
      XCreateSimpleWindow(display, connection.root(), 0, 0, kOwnWindowSize.width, kOwnWindowSize.height, 0, 0, 0);
  const std::string caption(description.form.caption);
  XStoreName(display, window, caption.c_str());
  XClassHint hint{const_cast<char*>(kResourceName), const_cast<char*>(kResourceClass)};
  XSetClassHint(display, window, &hint);
  Atom protocols = connection.atoms().wm_delete_window;
  XSetWMProtocols(display, window, &protocols, 1);
  return window;
}

}  // namespace

std::optional<HostWindow> OpenHost(x11::Connection& connection, const Target& target,
                                   const WindowDescription& description, std::string& error) {
  HostWindow host;
  switch (target.where) {
    case Where::OwnWindow:
      host.window = CreateOwnWindow(connection, description);
      host.own = true;
      break;
    case Where::GivenWindow:
      host.window = target.window;
      break;
    case Where::Root:
      host.window = connection.root();
      host.root = true;
      break;
  }
  // Asked first through XCB, which hands a missing window back as an error: Xlib
  // takes an error in a reply for a lost connection once XCB owns the events.
  XWindowAttributes attributes{};
  if (!HostSize(connection, host.window) || XGetWindowAttributes(connection.display(), host.window, &attributes) == 0) {
    error = "rosefall-saver: no window " + Hex(host.window) + " on the display";
    return std::nullopt;
  }
  const std::optional<x11::VisualFormat> format = TrueColour(attributes);
  if (!format) {
    error = "rosefall-saver: the window " + Hex(host.window) + " is not true colour";
    return std::nullopt;
  }
  host.size = {attributes.width, attributes.height};
  host.format = *format;
  return host;
}

// Through XCB, which returns the server's error for a window that has gone,
// where Xlib, with XCB owning the events, would take it for a lost connection.
std::optional<x11::Size> HostSize(x11::Connection& connection, ::Window host) {
  xcb_connection_t* xcb = connection.xcb();
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, static_cast<xcb_drawable_t>(host)), &error), &std::free);
  const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> owned_error(error, &std::free);
  if (reply == nullptr) {
    if (xcb_connection_has_error(xcb) != 0) x11::LostConnection();
    return std::nullopt;
  }
  return x11::Size{reply->width, reply->height};
}

::Window CreateScene(x11::Connection& connection, const Session& session, const HostWindow& host) {
  Display* display = connection.display();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = x11::ToPixel(session.back_color(), host.format.pixels);
  attributes.border_pixel = 0;
  attributes.event_mask = kSceneEvents;
  // On the root, the scene is a top-level window that no window manager may
  // take: it lies under every other window, as a desktop's background does.
  attributes.override_redirect = host.root ? True : False;
  const ::Window scene =
      XCreateWindow(display, host.window, 0, 0, static_cast<unsigned>(host.size.width),
                    static_cast<unsigned>(host.size.height), 0, host.format.depth, InputOutput, host.format.visual,
                    CWBackPixel | CWBorderPixel | CWEventMask | CWOverrideRedirect, &attributes);
  connection.errors().Watch(scene);
  x11::CreatePanels(connection, session, scene, host.format);
  XMapWindow(display, scene);
  if (host.root) XLowerWindow(display, scene);
  if (host.own) XMapWindow(display, host.window);
  return scene;
}

}  // namespace host::saver
