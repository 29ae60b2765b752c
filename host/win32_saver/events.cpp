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

}  // namespace

LRESULT Events::Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window_.plan().ends_on_input && Input(hwnd, message, wparam, lparam)) return 0;
  switch (message) {
    case WM_SETCURSOR:
      if (!window_.plan().hide_pointer) break;
      SetCursor(nullptr);
      return TRUE;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      session_.Resized(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_DISPLAYCHANGE:
      window_.FollowScreen();
      return 0;
    case WM_SYSCOMMAND:
      // No second screen saver over this one, and no power saving started by it.
      if ((wparam & kSystemCommandMask) == SC_SCREENSAVE || (wparam & kSystemCommandMask) == SC_MONITORPOWER) return 0;
      break;
    case WM_CLOSE:
    case WM_DESTROY:  // a preview's parent went, taking this window with it
      session_.Closed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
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

// The window system filled the area with BackColor again: the faces go back on
// it, and the drops there are gone until a tick draws them again.
void Events::Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  window_.PaintFaces(dc);
  const RECT& area = paint.rcPaint;
  session_.Exposed({area.left, area.top, area.right - area.left, area.bottom - area.top});
  EndPaint(hwnd, &paint);
}

}  // namespace host::win32_saver
