// A hook that poke sets on the program's thread. poke sends the window a
// WM_NULL marked as its request; in the program's thread, before the window
// sees it, the hook invalidates the window and its children and has them
// painted at once by the program's own window procedures, as when something
// uncovers the window. Then the thread stays where it is until poke says to go
// on: the screen shows exactly what the repaint produced, for as long as a
// screenshot takes, and no tick can come between. Wine loads this library into
// the program to call the hook there.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

#include "hold_events.h"

namespace {

// Holds the thread once: the held event, left set, says it was.
void Hold() {
  const HANDLE held = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, kHeldEvent);
  const HANDLE resume = OpenEventW(SYNCHRONIZE, FALSE, kResumeEvent);
  if (held != nullptr && resume != nullptr && WaitForSingleObject(held, 0) == WAIT_TIMEOUT) {
    // Wine hands what was painted to the X server while it looks at its queue.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    SetEvent(held);
    WaitForSingleObject(resume, kHoldLimitMs);
  }
  if (held != nullptr) CloseHandle(held);
  if (resume != nullptr) CloseHandle(resume);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK RepaintAndHold(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && call->message == WM_NULL && call->wParam == kRepaintRequest) {
    RedrawWindow(GetAncestor(call->hwnd, GA_ROOT), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Hold();
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
