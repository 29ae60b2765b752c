// The Wayland loop: it sleeps until the session's next deadline or the next
// thing the compositor or a signal has to say, hands it to the session, and
// sends what came of it before sleeping again.
#pragma once

#include "host/common/session.h"
#include "host/wayland/display.h"
#include "host/x11/signals.h"

namespace host::wayland {

class Loop {
 public:
  Loop(Display& display, Session& session, const x11::SignalWatch& signals)
      : display_(display), session_(session), signals_(signals) {}

  // Runs until the session ends; returns its exit status. A lost connection
  // ends the process with its one line.
  int Run();

 private:
  void Prepare();
  void Wait();
  [[nodiscard]] bool Readable() const;
  void Tick();

  Display& display_;
  Session& session_;
  const x11::SignalWatch& signals_;
};

}  // namespace host::wayland
