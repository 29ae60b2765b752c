#include "host/win32_saver/events.h"

#include <windowsx.h>

namespace host::win32_saver {
namespace {

constexpr WPARAM kSystemCommandMask = 0xFFF0;

bool IsPress(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

bool IsMouseButton(UINT message) {
  return (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
         (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK);
}

}  // namespace

LRESULT Events::Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plan_.ends_on_input) {
    if (Input(hwnd, message, wparam, lparam)) return 0;
  } else if (IsMouseButton(message)) {
    return DefWindowProcW(hwnd, message, wparam, lparam);  // no click of the preview's
  }
  switch (message) {
    case WM_SETCURSOR:
      if (!plan_.hide_pointer) break;
      SetCursor(nullptr);
      return TRUE;
    case WM_SYSCOMMAND:
      // No second screen saver over this one, and no power saving started by it.
      if ((wparam & kSystemCommandMask) == SC_SCREENSAVE || (wparam & kSystemCommandMask) == SC_MONITORPOWER) return 0;
      break;
    default:
      break;
  }
  return form_.Message(hwnd, message, wparam, lparam);
}

bool Events::Input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (IsPress(message)) {
    session_.Closed();
    return true;
  }
  if (message == WM_MOUSEMOVE) {
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(hwnd, &at);
    if (pointer_.MovedAway(at.x, at.y)) session_.Closed();
    return true;
  }
  // Another program taking the foreground from the saver ends it too; before
  // the saver first had it, that is only the start-up settling.
  if (message == WM_ACTIVATEAPP) {
    if (wparam != FALSE) {
      active_ = true;
    } else if (active_) {
      session_.Closed();
    }
  }
  return false;
}

}  // namespace host::win32_saver
