// What the X server says about the hack's windows, translated into calls on the
// session: the scene shown, uncovered, resized or destroyed, and the window
// manager's close of the hack's own window. The host's size is asked of the
// server before each tick, since nothing is selected on a window the hack did
// not make.
#pragma once

#include "host/x11/xlib.h"

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11saver/window.h"

namespace host::saver {

class Events {
 public:
  Events(x11::Connection& connection, Session& session, const HostWindow& host, ::Window scene)
      : connection_(connection), session_(session), host_(host), scene_(scene) {}

  void Handle(const XEvent& event);
  // Makes the scene the host's size again; notices a host that has gone.
  void FollowHost();

  // The host or the scene was destroyed under the hack: it ends, status 0, as
  // the daemon does it to its hacks when the screen unblanks.
  [[nodiscard]] bool window_gone() const { return window_gone_; }

 private:
  void OnExpose(const XExposeEvent& event);
  void OnMessage(const XClientMessageEvent& event);

  x11::Connection& connection_;
  Session& session_;
  const HostWindow& host_;
  ::Window scene_;
  bool window_gone_ = false;
};

}  // namespace host::saver
