/*
 * Owns the saver's window from class registration to destruction and hands its messages to the
 * Events object given to Create. That pointer travels through the creation parameters into the
 * window's user data, where the window procedure finds it for each later message. The placement is
 * the shared state: Create and geometry read it, and the two Follow methods update it and move the
 * window to match. SetFaces has to come before a paint for the panels to appear, because
 * PaintFaces draws only the stored copies.
 */
#include "host/win32_saver/window.h"

#include "host/common/panels.h"
#include "host/win32/convert.h"
#include "host/win32_saver/events.h"

namespace host::win32_saver {
namespace {

constexpr wchar_t kClass[] = L"RosefallSaver";
constexpr int kIconResource = 1;
constexpr double kDefaultDpi = 96.0;

LRESULT CALLBACK SaverProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* events = static_cast<Events*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(events));
  }
  // Read after the store above, so WM_NCCREATE itself reaches the events, and before the clearing
  // below, so WM_NCDESTROY does too. Messages sent before WM_NCCREATE find 0 here and get the
  // default handling.
  auto* events = reinterpret_cast<Events*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The window's last message: nothing may reach the events after it.
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return events != nullptr ? events->Message(hwnd, message, wparam, lparam)
                           : DefWindowProcW(hwnd, message, wparam, lparam);
}

// The screen's logical dpi: the panels keep their twips places at the scale the
// user chose, in a preview as on the screen.
double ScreenTwipsPerPixel() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  // A twip is 1/1440 inch, so the fallback of 96 dpi means 15 twips to a pixel.
  return TwipsPerPixelForDpi(dpi > 0 ? dpi : kDefaultDpi);
}

RECT ClientRectOf(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

}  // namespace

Placement FullScreenPlacement() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // The origin can be negative when a monitor stands left of or above the primary one: left -1920
  // with a width of 3840 gives right 1920.
  const RECT all{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return {.parent = nullptr, .rect = all, .twips_per_pixel = ScreenTwipsPerPixel()};
}

Placement PreviewPlacement(HWND parent) {
  return {.parent = parent, .rect = ClientRectOf(parent), .twips_per_pixel = ScreenTwipsPerPixel()};
}

SaverWindow::~SaverWindow() {
  Destroy();
  if (back_brush_ != nullptr) DeleteObject(back_brush_);
}

void SaverWindow::Destroy() {
  // A preview's window is destroyed along with its parent, so the handle may already be dead.
  // Clearing it afterwards lets the destructor call this again after an explicit Destroy.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

Geometry SaverWindow::geometry() const {
  // Taken from the placement rather than the window, so it also answers before Create.
  const RECT& r = placement_.rect;
  return {.width = r.right - r.left, .height = r.bottom - r.top, .twips_per_pixel = placement_.twips_per_pixel};
}

bool SaverWindow::Create(const WindowDescription& description, Events& events) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  back_brush_ = CreateSolidBrush(win32::ToColorRef(description.form.back_color));
  WNDCLASSEXW saver{};
  saver.cbSize = sizeof saver;
  saver.lpfnWndProc = SaverProc;
  saver.hInstance = instance;
  saver.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  // With a class cursor set, default handling would bring the arrow back as the mouse moves, so a
  // hidden pointer needs none here.
  saver.hCursor = plan_.hide_pointer ? nullptr : LoadCursorW(nullptr, IDC_ARROW);
  saver.hbrBackground = back_brush_;
  saver.lpszClassName = kClass;
  // Registration also fails when this module already has a class of that name, and Create then
  // returns false without making a window.
  if (RegisterClassExW(&saver) == 0) return false;

  const std::wstring caption = win32::Widen(description.form.caption);
  const RECT& r = placement_.rect;
  // Messages arrive while this call is still running, so the events can be entered before hwnd_ is
  // set and must use the handle passed with the message.
  hwnd_ = CreateWindowExW(plan_.ex_style, kClass, caption.c_str(), plan_.style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, placement_.parent, nullptr, instance, &events);
  return hwnd_ != nullptr;
}

void SaverWindow::SetFaces(std::span<const Panel> panels) {
  faces_.clear();
  for (const Panel& panel : panels) {
    // The pixels are converted and kept here, so later paints need nothing from the session's
    // panels. Nothing is redrawn by this call.
    faces_.push_back({panel.place, win32::ToDibBits(panel.Face())});
  }
}

void SaverWindow::PaintFaces(HDC dc) const {
  for (const Face& face : faces_) {
    if (face.bits.empty()) continue;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = face.place.width;
    info.bmiHeader.biHeight = -face.place.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Copies pixel for pixel without stretching, so bits must hold width times height values. Rows
    // of 32-bit pixels need no padding.
    SetDIBitsToDevice(dc, face.place.x, face.place.y, static_cast<DWORD>(face.place.width),
                      static_cast<DWORD>(face.place.height), 0, 0, 0, static_cast<UINT>(face.place.height),
                      face.bits.data(), &info, DIB_RGB_COLORS);
  }
}

// The full screen takes the foreground, so that the keys come to it.
void SaverWindow::Show() {
  // SW_SHOWNA leaves the activation where it was, so a preview does not take the focus from the
  // dialog.
  ShowWindow(hwnd_, plan_.ends_on_input ? SW_SHOW : SW_SHOWNA);
  if (plan_.ends_on_input) SetForegroundWindow(hwnd_);
  // Sends the pending WM_PAINT at once instead of waiting for the message loop.
  UpdateWindow(hwnd_);
}

bool SaverWindow::FollowParent() {
  if (placement_.parent == nullptr) return true;
  if (!IsWindow(placement_.parent)) return false;
  const RECT client = ClientRectOf(placement_.parent);
  // A client rectangle starts at 0, 0, so right and bottom are its width and height, and comparing
  // them is enough to skip a needless resize.
  if (client.right == placement_.rect.right && client.bottom == placement_.rect.bottom) return true;
  // Stored before the move, because SetWindowPos sends size messages before it returns and
  // geometry() should already give the new size to whoever handles them.
  placement_.rect = client;
  SetWindowPos(hwnd_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void SaverWindow::FollowScreen() {
  if (placement_.parent != nullptr) return;
  // Replaces the scale along with the rectangle, so geometry() follows a changed dpi too.
  placement_ = FullScreenPlacement();
  const RECT& r = placement_.rect;
  SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

}  // namespace host::win32_saver
