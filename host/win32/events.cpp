#include "host/win32/events.h"

#include <windowsx.h>

#include "host/common/panels.h"

namespace host::win32 {
namespace {

constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

bool IsButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

}  // namespace

FocusFrom FocusFromWindow(HWND other) {
  if (other == nullptr) return FocusFrom::Elsewhere;
  DWORD process = 0;
  GetWindowThreadProcessId(other, &process);
  return process == GetCurrentProcessId() ? FocusFrom::ThisProgram : FocusFrom::Elsewhere;
}

LRESULT Events::Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      Press(hwnd, Button::Left, lparam);
      return 0;
    case WM_RBUTTONDOWN:
      Press(hwnd, Button::Right, lparam);
      return 0;
    case WM_LBUTTONUP:
      Release(Button::Left, wparam, lparam);
      return 0;
    case WM_RBUTTONUP:
      Release(Button::Right, wparam, lparam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != hwnd) session_.ButtonsLost();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) session_.FocusArrived(origin_(reinterpret_cast<HWND>(lparam)));
      break;  // the default still gives the window the focus
    case WM_WINDOWPOSCHANGED: {
      // The default sends WM_SIZE first, so the session knows the full size.
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (pos != nullptr && (pos->flags & SWP_SHOWWINDOW) != 0) session_.Shown();
      return result;
    }
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      // A minimized window keeps its surface; restoring it repaints it whole.
      if (wparam != SIZE_MINIMIZED) session_.Resized(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_CLOSE:
      session_.Closed();
      return 0;
    case WM_ENDSESSION:
      if (wparam != FALSE) session_.Closed();
      return 0;
    case WM_DISPLAYCHANGE:
      windows_.FollowDisplays();
      return 0;
    case WM_DPICHANGED:
      // Twips measure something else in pixels now.
      session_.ScaleChanged(TwipsPerPixelForDpi(LOWORD(wparam)));
      windows_.Rescale(session_.panels(), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The capture brings the release here wherever the pointer went meanwhile; it
// is given back once no button is down.
void Events::Press(HWND hwnd, Button button, LPARAM lparam) {
  if (GetCapture() != hwnd) SetCapture(hwnd);
  session_.ButtonPressed(button, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
}

void Events::Release(Button button, WPARAM wparam, LPARAM lparam) {
  session_.ButtonReleased(button, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  if ((wparam & kAnyButton) == 0) ReleaseCapture();
}

// No image of the surface is kept: what is repainted shows BackColor (the class
// brush, through WM_ERASEBKGND), and the drops there are gone until drawn again.
void Events::Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  if (BeginPaint(hwnd, &paint) == nullptr) return;
  const RECT& area = paint.rcPaint;
  session_.Exposed({area.left, area.top, area.right - area.left, area.bottom - area.top});
  EndPaint(hwnd, &paint);
}

LRESULT PanelInput(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool takes_clicks) {
  if (message == WM_NCHITTEST) return takes_clicks ? HTCLIENT : HTTRANSPARENT;
  if (IsButtonMessage(message)) return 0;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace host::win32
