// The scene's life on Windows, the same for rosefall.exe and rosefall.scr: the
// window, Picture2, Picture1 and Timer1 made in the description's order, the
// window shown, and one message loop that paces the timer's ticks until the
// session ends. What a program adds is the plan of its window and the handler
// of its messages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "host/common/session.h"
#include "host/random.h"
#include "host/win32/pacer.h"
#include "host/win32/paint.h"
#include "host/win32/policy.h"
#include "host/win32/window.h"

namespace host::win32 {

// Makes the handler of the window's messages, once the session and the windows exist.
using MakeHandler = std::function<std::unique_ptr<MessageHandler>(Session&, NativeWindows&)>;

// The scene on a window of this plan (a child of parent, when given), made in
// the description's order: the window, its panels, then the window object and
// Timer1. A failure to make a window is told to the user in a line that starts
// with program.
class Scene {
 public:
  Scene(const Project& project, const FormPlan& plan, HWND parent, std::string_view program,
        const MakeHandler& make_handler);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  Scene(Scene&&) = delete;
  Scene& operator=(Scene&&) = delete;
  // The window goes while its handler still exists.
  ~Scene() { windows_.Destroy(); }

  // Shows the window and runs the message loop until the session ends; returns
  // the exit status (1 when the scene could not be made).
  int Run();

  [[nodiscard]] bool made() const { return handler_ != nullptr; }
  [[nodiscard]] Session& session() { return *session_; }
  [[nodiscard]] NativeWindows& windows() { return windows_; }

 private:
  Pacer pacer_;
  GdiSink sink_{pacer_};
  NativeWindows windows_;
  std::optional<Session> session_;
  ClockRandom random_;
  std::unique_ptr<MessageHandler> handler_;
};

// Runs the scene to its end and returns the exit status.
int RunScene(const Project& project, const FormPlan& plan, HWND parent, std::string_view program,
             const MakeHandler& make_handler);

}  // namespace host::win32
