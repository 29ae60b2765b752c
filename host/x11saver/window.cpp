#include "host/x11saver/window.h"

#include <array>
#include <cstdio>

#include "host/x11/window.h"

namespace host::saver {
namespace {

constexpr std::string_view kResourceName = "rosefall-saver";

// The scene hears of what happens to its own window only: uncovered parts, its
// mapping, its size and its destruction. Buttons and keys are left to pass up
// to the host, which is the daemon's business.
constexpr std::uint32_t kSceneEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

std::string Hex(xcb_window_t window) {
  std::array<char, sizeof(unsigned long) * 2 + 3> text{};
  std::snprintf(text.data(), text.size(), "0x%lx", static_cast<unsigned long>(window));
  return text.data();
}

// A plain window the window manager decorates, names and may close, with
// nothing selected on it: the scene inside it hears what the hack needs.
xcb_window_t CreateOwnWindow(x11::Connection& connection, const WindowDescription& description) {
  const xcb_window_t window = connection.NewId();
  const xcb_screen_t& screen = connection.screen();
  const std::array<std::uint32_t, 2> values{screen.black_pixel, screen.black_pixel};
  xcb_create_window(connection.xcb(), XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0,
                    static_cast<std::uint16_t>(kOwnWindowSize.width), static_cast<std::uint16_t>(kOwnWindowSize.height),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL,
                    values.data());
  x11::SetNames(connection, window, description.form.caption, kResourceName);
  x11::SetDeleteProtocol(connection, window);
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
      host.window = static_cast<xcb_window_t>(target.window);  // at most 32 bits, as parsed
      break;
    case Where::Root:
      host.window = connection.root();
      host.root = true;
      break;
  }
  xcb_connection_t* xcb = connection.xcb();
  const auto attributes = connection.Ask(xcb_get_window_attributes_reply, xcb_get_window_attributes(xcb, host.window));
  const auto geometry = connection.Ask(xcb_get_geometry_reply, xcb_get_geometry(xcb, host.window));
  const std::string prefix = std::string(connection.program()) + ": ";
  if (!attributes || !geometry) {
    error = prefix + "no window " + Hex(host.window) + " on the display";
    return std::nullopt;
  }
  const std::optional<x11::VisualFormat> format = connection.TrueColour(attributes->visual, geometry->depth);
  if (!format) {
    error = prefix + "the window " + Hex(host.window) + " is not true colour";
    return std::nullopt;
  }
  host.size = {geometry->width, geometry->height};
  host.format = *format;
  return host;
}

std::optional<x11::Size> HostSize(const x11::Connection& connection, xcb_window_t host) {
  const auto reply = connection.Ask(xcb_get_geometry_reply, xcb_get_geometry(connection.xcb(), host));
  if (!reply) return std::nullopt;
  return x11::Size{reply->width, reply->height};
}

xcb_window_t CreateScene(x11::Connection& connection, const Session& session, const HostWindow& host) {
  xcb_connection_t* xcb = connection.xcb();
  const xcb_window_t scene = connection.NewId();
  // On the root, the scene is a top-level window that no window manager may
  // take: it lies under every other window, as a desktop's background does.
  // In the order of their bits: background, border, override-redirect, events.
  const std::array<std::uint32_t, 4> values{
      static_cast<std::uint32_t>(x11::ToPixel(session.back_color(), host.format.pixels)), 0, host.root ? 1U : 0U,
      kSceneEvents};
  xcb_create_window(xcb, host.format.depth, scene, host.window, 0, 0, static_cast<std::uint16_t>(host.size.width),
                    static_cast<std::uint16_t>(host.size.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, host.format.visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                    values.data());
  connection.errors().Watch(scene);
  x11::CreatePanels(connection, session, scene, host.format);
  xcb_map_window(xcb, scene);
  if (host.root) {
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(xcb, scene, XCB_CONFIG_WINDOW_STACK_MODE, &below);
  }
  if (host.own) xcb_map_window(xcb, host.window);
  return scene;
}

}  // namespace host::saver
