// What the window's messages mean to the session. Each message becomes at most
// a call or two on it; the rules (when Activate is due, what makes a click,
// nothing after the end) are the session's.
#pragma once

#include "host/common/session.h"
#include "host/win32/window.h"
#include "host/win32/windows.h"

namespace host::win32 {

// Where the focus came from, given the window that lost it (WM_ACTIVATE's lParam).
using FocusOrigin = FocusFrom (*)(HWND other);
FocusFrom FocusFromWindow(HWND other);

class Events final : public MessageHandler {
 public:
  Events(Session& session, NativeWindows& windows, FocusOrigin origin = FocusFromWindow)
      : session_(session), windows_(windows), origin_(origin) {}

  // The form window's procedure.
  LRESULT Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Press(HWND hwnd, Button button, LPARAM lparam);
  void Release(Button button, WPARAM wparam, LPARAM lparam);
  void Paint(HWND hwnd);

  Session& session_;
  NativeWindows& windows_;
  FocusOrigin origin_;
};

// A panel's input: it takes its own clicks, so that they never reach the window
// and end the program (a static control would answer HTTRANSPARENT and pass them
// on); one that does not take them is transparent to the mouse.
LRESULT PanelInput(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool takes_clicks = true);

}  // namespace host::win32
