// The Windows backend's start and its message loop, which paces the timer's
// ticks itself.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/common/session.h"
#include "host/random.h"
#include "host/win32/events.h"
#include "host/win32/pacer.h"
#include "host/win32/paint.h"
#include "host/win32/window.h"

namespace host {
namespace win32 {
namespace {

std::string CreationFailure(const char* what) {
  char line[96];
  std::snprintf(line, sizeof line, "rosefall: cannot create the %s (error %lu)", what, GetLastError());
  return line;
}

// Messages first, then the tick if it is due, then sleep to the next deadline
// or message. Ticks missed while messages kept the loop busy coalesce into one.
void Loop(Session& session, Pacer& pacer) {
  while (session.running()) {
    MSG msg;
    while (session.running() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        session.Closed();
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (session.NextDeadline()) session.ClockReached(pacer.Now());
    if (!session.running()) break;
    if (const std::optional<Nanos> deadline = session.NextDeadline()) {
      pacer.WaitUntil(*deadline);
    } else {
      Pacer::WaitForMessage();
    }
  }
}

int Run(const Project& project) {
  Pacer pacer;
  NativeWindows windows(*project.window);
  GdiSink sink(windows, pacer);
  if (!windows.CreateForm()) {
    sink.Report(CreationFailure("window"));
    return 1;
  }
  Session session(project, sink, windows.geometry());
  ClockRandom random;
  session.Create(random);
  if (!windows.CreatePanels(session.panels())) {
    sink.Report(CreationFailure("picture panels"));
    return 1;
  }
  Events events(session, windows);
  windows.Listen(events);
  windows.Show();
  Loop(session, pacer);
  return session.exit_status();
}

}  // namespace
}  // namespace win32

// This backend is the platform's: the program's start runs here.
void Start(const Project& project) { std::exit(win32::Run(project)); }

}  // namespace host
