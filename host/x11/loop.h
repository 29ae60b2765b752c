// The X11 loop that the program and the screen-saver hack both run: it sleeps
// until the session's next deadline or the next thing the server or a signal
// has to say, hands it to the session, and sends what came of it in one write.
#pragma once

#include "host/common/session.h"
#include "host/linux/signals.h"
#include "host/x11/connection.h"
#include "host/x11/events.h"

namespace host::x11 {

// What a program adds just before each tick (the hack: its host window's size).
class TickHook {
 public:
  TickHook() = default;
  TickHook(const TickHook&) = delete;
  TickHook& operator=(const TickHook&) = delete;
  TickHook(TickHook&&) = delete;
  TickHook& operator=(TickHook&&) = delete;
  virtual ~TickHook() = default;
  virtual void BeforeTick() = 0;
};

// How the run ended: the session's exit status, and the termination signal
// that closed it, if one did.
struct Ending {
  int status = 0;
  int signal = 0;
};

// What a termination signal makes of the process's end.
enum class SignalEnd {
  AsClose,   // a close by the system: the session's status (the program)
  BySignal,  // the process ends by that signal, as a daemon expects of its hacks
};

class Loop {
 public:
  Loop(Connection& connection, Session& session, Events& events, const SignalWatch& signals, TickHook* hook = nullptr)
      : connection_(connection), session_(session), events_(events), signals_(signals), hook_(hook) {}

  // Runs until the session ends.
  Ending Run();

 private:
  bool Wait();
  int Drain(bool read);
  void Tick();
  void Flush();

  Connection& connection_;
  Session& session_;
  Events& events_;
  const SignalWatch& signals_;
  TickHook* hook_;
  int signal_ = 0;
};

// Ends the process: by the signal when one closed the session and `how` says
// so, else with the session's status. Called once everything is cleaned up.
[[noreturn]] void Finish(const Ending& ending, SignalEnd how);

}  // namespace host::x11
