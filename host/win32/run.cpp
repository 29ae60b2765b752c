// The Windows backend's start, the scene's life on a window and the message
// loop, which paces the timer's ticks itself.
#include "host/win32/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/panels.h"
#include "host/win32/convert.h"
#include "host/win32/events.h"

namespace host {
namespace win32 {
namespace {

std::wstring CreationFailure(std::string_view program, const char* what) {
  char line[128];
  std::snprintf(line, sizeof line, "%.*s: cannot create the %s (error %lu)", static_cast<int>(program.size()),
                program.data(), what, GetLastError());
  return Widen(line);
}

// Messages first, then the tick if it is due, then sleep to the next deadline or
// message, until the session ends. A window that no longer stands (destroyed by
// the system, or gone with the parent it was a child of) ends the session: the
// one way a window's end reaches it.
void Loop(Session& session, Pacer& pacer, NativeWindows& windows) {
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
    if (session.running() && !windows.Stands()) session.Closed();
    if (session.NextDeadline()) session.ClockReached(pacer.Now());
    if (!session.running()) break;
    if (const std::optional<Nanos> deadline = session.NextDeadline()) {
      pacer.WaitUntil(*deadline);
    } else {
      Pacer::WaitForMessage();
    }
  }
}

// rosefall.exe's window: the description's, on the primary monitor at the screen's scale.
int RunProgram(const Project& project) {
  const FormPlan plan = PlanForm(project.window->form, PrimaryMonitor(), TwipsPerPixelForDpi(DpiOf(nullptr)));
  return RunScene(project, plan, nullptr, "rosefall",
                  [](Session& session, NativeWindows& windows) { return std::make_unique<Events>(session, windows); });
}

}  // namespace

Scene::Scene(const Project& project, const FormPlan& plan, HWND parent, std::string_view program,
             const MakeHandler& make_handler)
    : windows_(*project.window, plan, parent) {
  if (!windows_.CreateForm()) {
    TellUser(nullptr, CreationFailure(program, "window"));
    return;
  }
  sink_.Attach(windows_.hwnd());
  session_.emplace(project, sink_, windows_.geometry());
  if (!windows_.CreatePanels(*session_)) {
    TellUser(windows_.hwnd(), CreationFailure(program, "picture panels"));
    return;
  }
  session_->Create(random_);
  handler_ = make_handler(*session_, windows_);
  windows_.Listen(*handler_);
}

int Scene::Run() {
  if (!made()) return 1;
  windows_.Show();
  Loop(*session_, pacer_, windows_);
  return session_->exit_status();
}

int RunScene(const Project& project, const FormPlan& plan, HWND parent, std::string_view program,
             const MakeHandler& make_handler) {
  Scene scene(project, plan, parent, program, make_handler);
  return scene.Run();
}

}  // namespace win32

// This backend is the platform's: the program's start runs here.
void Start(const Project& project) { std::exit(win32::RunProgram(project)); }

}  // namespace host
