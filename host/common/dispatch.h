// Delivery of one event to the window object, shared by every backend: the routine
// runs to its end, or stops at the end of the program or at a run-time error, which
// the backend then carries out in the host's own way.
#pragma once

#include <string>

#include "host/host.h"

namespace host {

enum class Event { Activate, Click, Timer };

struct Delivery {
  enum class Result { Continue, Ended, Failed };
  Result result = Result::Continue;
  std::string message;  // for Failed: the one line the host reports

  [[nodiscard]] bool running() const { return result == Result::Continue; }
  // What the process exits with once the program has stopped.
  [[nodiscard]] int exit_status() const { return result == Result::Failed ? 1 : 0; }
};

Delivery Deliver(Form& form, Event event);

}  // namespace host
