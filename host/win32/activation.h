// When the window's Activate event is due. Windows does not promise a WM_ACTIVATE
// for the first show (it depends on who had the foreground), so the first
// activation comes from whichever happens first: a WM_ACTIVATE or the window being
// shown. After that, the window activating again counts only when the focus comes
// from another window of this program: switching back from another application is
// not an activation of the program's window.
#pragma once

namespace host::win32 {

// Where the window that loses the activation belongs, as WM_ACTIVATE's lParam says.
enum class OtherWindow { None, ThisProgram, OtherProgram };

class ActivationGate {
 public:
  // The window has been shown at its full size.
  bool OnShown() { return Fire(); }

  // A WM_ACTIVATE; active is false for WA_INACTIVE.
  bool OnActivateMessage(bool active, OtherWindow other) {
    if (!active) return false;
    if (!first_delivered_) return Fire();
    return other == OtherWindow::ThisProgram;
  }

 private:
  bool Fire() {
    if (first_delivered_) return false;
    first_delivered_ = true;
    return true;
  }

  bool first_delivered_ = false;
};

}  // namespace host::win32
