// What the hack adds to the shared loop: before each tick, the scene is made
// the host window's size again, since nothing is selected on a window the hack
// did not make. A host that has gone ends the hack as its scene's destruction
// does.
#pragma once

#include <xcb/xcb.h>

#include "host/common/session.h"
#include "host/x11/connection.h"
#include "host/x11/loop.h"
#include "host/x11saver/window.h"

namespace host::saver {

class HostFollower final : public x11::TickHook {
 public:
  HostFollower(x11::Connection& connection, Session& session, const HostWindow& host, xcb_window_t scene)
      : connection_(connection), session_(session), host_(host), scene_(scene) {}

  void BeforeTick() override;

 private:
  x11::Connection& connection_;
  Session& session_;
  const HostWindow& host_;
  xcb_window_t scene_;
};

}  // namespace host::saver
