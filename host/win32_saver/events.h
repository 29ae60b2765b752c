// What the saver window's messages mean to the session. A full-screen run ends
// on any key, any button, or the pointer moved away; a preview takes no input and
// ends with its window, which goes when the settings dialog closes its parent.
#pragma once

#include "host/common/session.h"
#include "host/win32/windows.h"
#include "host/win32_saver/policy.h"
#include "host/win32_saver/window.h"

namespace host::win32_saver {

class Events {
 public:
  Events(Session& session, SaverWindow& window, PointerWatch pointer)
      : session_(session), window_(window), pointer_(pointer) {}

  // The saver window's procedure.
  LRESULT Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // Input of a full-screen run: true when the message was the user's and ended it.
  bool Input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Paint(HWND hwnd);

  Session& session_;
  SaverWindow& window_;
  PointerWatch pointer_;
  bool active_ = false;  // the full screen has had the foreground
};

}  // namespace host::win32_saver
