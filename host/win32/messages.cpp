// What the program's window and its panels do with their messages.
#include <windowsx.h>

#include "host/common/panels.h"
#include "host/win32/app.h"

namespace host::win32 {
namespace {

OtherWindow Classify(HWND other) {
  if (other == nullptr) return OtherWindow::None;
  DWORD process = 0;
  GetWindowThreadProcessId(other, &process);
  return process == GetCurrentProcessId() ? OtherWindow::ThisProgram : OtherWindow::OtherProgram;
}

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

LRESULT App::FormMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (OnButtonDown(hwnd)) return 0;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (OnButtonUp(lparam)) return 0;
      break;
    case WM_CAPTURECHANGED:
      button_down_ = false;
      return 0;
    case WM_ACTIVATE:
      OnActivate(wparam, lparam);
      break;  // the default still gives the window the focus
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_SIZE:
      OnSize(lparam);
      break;
    case WM_CLOSE:
      Stop(0);
      return 0;
    case WM_ENDSESSION:
      if (wparam != FALSE) Stop(0);
      return 0;
    case WM_DISPLAYCHANGE:
      PlaceOnPrimaryMonitor();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A click is a press and a release both on the surface; the capture brings the
// release here wherever the pointer went meanwhile.
bool App::OnButtonDown(HWND hwnd) {
  button_down_ = true;
  SetCapture(hwnd);
  return true;
}

bool App::OnButtonUp(LPARAM lparam) {
  if (!button_down_) return false;
  button_down_ = false;
  ReleaseCapture();
  const int x = GET_X_LPARAM(lparam);
  const int y = GET_Y_LPARAM(lparam);
  if (!DrawingClip().Allows(x, y)) return true;
  Deliver(Event::Click);
  return true;
}

void App::OnActivate(WPARAM wparam, LPARAM lparam) {
  const bool active = LOWORD(wparam) != WA_INACTIVE;
  if (activation_.OnActivateMessage(active, Classify(reinterpret_cast<HWND>(lparam)))) Deliver(Event::Activate);
}

// No image of the surface is kept: what is repainted shows BackColor (the class
// brush, through WM_ERASEBKGND), and drops there stay away until drawn again.
void App::OnPaint(HWND hwnd) {
  PAINTSTRUCT paint{};
  BeginPaint(hwnd, &paint);
  const RECT& area = paint.rcPaint;
  surface_->Forget({area.left, area.top, area.right - area.left, area.bottom - area.top});
  EndPaint(hwnd, &paint);
}

// The scaling of the screen changed: twips measure something else in pixels now,
// so the panels move to their new places, and the window keeps covering the
// primary monitor rather than taking the rectangle Windows suggests.
void App::OnDpiChanged(UINT dpi) {
  twips_per_pixel_ = TwipsPerPixelForDpi(dpi);
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    Panel& panel = panels_[i];
    panel.place = ToPixels(panel.settings->place, twips_per_pixel_);
    cutouts_[i] = panel.place;
    SetWindowPos(panel.hwnd, nullptr, panel.place.x, panel.place.y, panel.place.width, panel.place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  PlaceOnPrimaryMonitor();
  InvalidateRect(form_, nullptr, TRUE);
}

// A new size repaints everything (CS_HREDRAW | CS_VREDRAW).
void App::OnSize(LPARAM lparam) { surface_->Resize(LOWORD(lparam), HIWORD(lparam)); }

LRESULT App::PanelMessage(Panel& panel, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A panel takes its own clicks, so they never reach the window and end the
  // program; a static control would answer HTTRANSPARENT and pass them on.
  if (message == WM_NCHITTEST) return HTCLIENT;
  if (IsButtonMessage(message)) return 0;
  if (message == WM_ERASEBKGND) return 1;  // WM_PAINT covers every pixel
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT paint{};
  PaintPanel(panel, hwnd, BeginPaint(hwnd, &paint));
  EndPaint(hwnd, &paint);
  return 0;
}

// The picture 1:1 from the top-left corner, cut at the panel's edges by the DC;
// BackColor only where the picture does not reach, so nothing flickers under it.
void App::PaintPanel(const Panel& panel, HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const HBRUSH back = CreateSolidBrush(ToColorRef(panel.settings->back_color));
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, 0, 0, panel.picture.width, panel.picture.height);
  FillRect(dc, &client, back);
  RestoreDC(dc, saved);
  DeleteObject(back);
  if (panel.bits.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = panel.picture.width;
  info.bmiHeader.biHeight = -panel.picture.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(panel.picture.width), static_cast<DWORD>(panel.picture.height), 0, 0,
                    0, static_cast<UINT>(panel.picture.height), panel.bits.data(), &info, DIB_RGB_COLORS);
}

}  // namespace host::win32
