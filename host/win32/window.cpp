#include "host/win32/window.h"

#include <string>

#include "host/common/panels.h"
#include "host/win32/convert.h"
#include "host/win32/events.h"

namespace host::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"RosefallForm";
constexpr wchar_t kOwnerClass[] = L"RosefallOwner";
constexpr wchar_t kPanelClass[] = L"RosefallPanel";
constexpr int kIconResource = 1;
constexpr double kDefaultDpi = 96.0;

template <class Object>
Object* ObjectOf(HWND hwnd) {
  return reinterpret_cast<Object*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Events* events = ObjectOf<Events>(hwnd);
  return events != nullptr ? events->Message(hwnd, message, wparam, lparam)
                           : DefWindowProcW(hwnd, message, wparam, lparam);
}

// The face 1:1 from the top-left corner, cut at the panel's edges by the DC.
void PaintFace(const PanelWindow& panel, HDC dc) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = panel.width;
  info.bmiHeader.biHeight = -panel.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(panel.width), static_cast<DWORD>(panel.height), 0, 0, 0,
                    static_cast<UINT>(panel.height), panel.bits.data(), &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const PanelWindow* panel = ObjectOf<PanelWindow>(hwnd);
  if (message == WM_ERASEBKGND) return 1;  // the face covers every pixel
  if (message != WM_PAINT || panel == nullptr) return PanelInput(hwnd, message, wparam, lparam);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc != nullptr && !panel->bits.empty()) PaintFace(*panel, dc);
  EndPaint(hwnd, &paint);
  return 0;
}

// GetDpiForWindow exists from Windows 10 1607; before it the screen's logical dpi
// is the one every window has.
double DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const FARPROC proc = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
  if (proc != nullptr && hwnd != nullptr) {
    const UINT dpi = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(proc))(hwnd);
    if (dpi != 0) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDefaultDpi;
}

PixelRect PrimaryMonitor() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

PanelWindow FaceOf(const Panel& panel) {
  return {.bits = ToDibBits(panel.Face()), .width = panel.place.width, .height = panel.place.height};
}

}  // namespace

NativeWindows::NativeWindows(const WindowDescription& description)
    : description_(description), instance_(GetModuleHandleW(nullptr)) {}

NativeWindows::~NativeWindows() {
  if (back_brush_ != nullptr) DeleteObject(back_brush_);
}

bool NativeWindows::RegisterClasses() {
  back_brush_ = CreateSolidBrush(ToColorRef(description_.form.back_color));
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HICON icon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  // The 16x16 image for captions and Alt+Tab's small list, not the large one shrunk.
  const auto small_icon =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));

  // The system fills what it repaints of the window with BackColor, through
  // the class brush, and every new size repaints the whole window.
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.style = CS_HREDRAW | CS_VREDRAW;
  form.lpfnWndProc = FormProc;
  form.hInstance = instance_;
  form.hIcon = icon;
  form.hIconSm = small_icon;
  form.hCursor = arrow;
  form.hbrBackground = back_brush_;
  form.lpszClassName = kFormClass;

  WNDCLASSEXW owner = form;
  owner.lpfnWndProc = DefWindowProcW;
  owner.hbrBackground = nullptr;
  owner.lpszClassName = kOwnerClass;

  WNDCLASSEXW panel = form;
  panel.lpfnWndProc = PanelProc;
  panel.hIcon = nullptr;
  panel.hIconSm = nullptr;
  panel.hbrBackground = nullptr;  // the face covers the panel
  panel.lpszClassName = kPanelClass;

  return RegisterClassExW(&form) != 0 && RegisterClassExW(&owner) != 0 && RegisterClassExW(&panel) != 0;
}

bool NativeWindows::CreateForm() {
  if (!RegisterClasses()) return false;
  plan_ = PlanForm(description_.form, PrimaryMonitor(), TwipsPerPixelForDpi(DpiOf(nullptr)));
  const std::wstring caption = Widen(description_.form.caption);
  if (plan_.hidden_owner) {
    owner_ =
        CreateWindowExW(0, kOwnerClass, caption.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
    if (owner_ == nullptr) return false;
  }
  const PixelRect& place = plan_.place;
  hwnd_ = CreateWindowExW(plan_.ex_style, kFormClass, caption.c_str(), plan_.style, place.x, place.y, place.width,
                          place.height, owner_, nullptr, instance_, nullptr);
  return hwnd_ != nullptr;
}

Geometry NativeWindows::geometry() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return {.width = client.right, .height = client.bottom, .twips_per_pixel = TwipsPerPixelForDpi(DpiOf(hwnd_))};
}

bool NativeWindows::CreatePanels(std::span<const Panel> panels) {
  // Sized once, so that no panel moves while its window points at it.
  panels_.resize(panels.size());
  for (const std::size_t i : PanelOrder(description_.panels)) {
    const Panel& panel = panels[i];
    PanelWindow& window = panels_[i];
    window = FaceOf(panel);
    window.hwnd = CreateWindowExW(0, kPanelClass, nullptr, PanelStyle(*panel.settings), panel.place.x, panel.place.y,
                                  panel.place.width, panel.place.height, hwnd_, nullptr, instance_, nullptr);
    if (window.hwnd == nullptr) return false;
    SetWindowLongPtrW(window.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
  }
  return true;
}

void NativeWindows::Listen(Events& events) {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&events));
}

void NativeWindows::Show() {
  ShowWindow(hwnd_, plan_.show_command);
  UpdateWindow(hwnd_);
}

void NativeWindows::FollowMonitor() {
  if (hwnd_ == nullptr || !plan_.covers_monitor) return;
  const PixelRect monitor = PrimaryMonitor();
  SetWindowPos(hwnd_, nullptr, monitor.x, monitor.y, monitor.width, monitor.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindows::Rescale(std::span<const Panel> panels, const RECT& suggested) {
  if (hwnd_ == nullptr) return;
  for (std::size_t i = 0; i < panels_.size() && i < panels.size(); ++i) {
    const HWND hwnd = panels_[i].hwnd;
    panels_[i] = FaceOf(panels[i]);
    panels_[i].hwnd = hwnd;
    const PixelRect& place = panels[i].place;
    SetWindowPos(hwnd, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (plan_.covers_monitor) {
    FollowMonitor();
  } else {
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace host::win32
