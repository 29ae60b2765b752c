// What the saver window's messages mean to the session. A full-screen run ends
// on any key, any button, or the pointer moved away; a preview takes no input.
// Everything else (painting, sizes, the scale, the displays, a close) the
// saver's window means what the program's does.
#pragma once

#include "host/common/session.h"
#include "host/win32/events.h"
#include "host/win32/window.h"
#include "host/win32/windows.h"
#include "host/win32_saver/policy.h"

namespace host::win32_saver {

class Events final : public win32::MessageHandler {
 public:
  Events(Session& session, win32::NativeWindows& windows, const WindowPlan& plan, PointerWatch pointer)
      : session_(session), plan_(plan), pointer_(pointer), form_(session, windows) {}

  // The saver window's procedure.
  LRESULT Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Input of a full-screen run: true when the message was the user's and ended it.
  bool Input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  Session& session_;
  WindowPlan plan_;
  PointerWatch pointer_;
  win32::Events form_;
  bool active_ = false;  // the full screen has had the foreground
};

}  // namespace host::win32_saver
