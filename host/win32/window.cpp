/*
 * Creates the native windows of the scene (the form, an owner for it if the plan asks for one, and
 * a child window per panel) and keeps them fitted to the parent, the displays and the scale. Form
 * and panel procedures find their C++ object through a pointer in the window's user data. The
 * calls build on one another: CreateForm makes the window whose geometry the session starts from,
 * CreatePanels takes colour and faces from that session, Listen connects the handler, and Show
 * follows. Destroy disconnects the handler before the form goes.
 */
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
// Moves and sizes only: the stacking order stays, so the null insert-after handle is ignored, and
// no window is activated.
constexpr UINT kFollow = SWP_NOZORDER | SWP_NOACTIVATE;

// Null until a pointer has been stored, which is the case for every message sent while
// CreateWindowExW is still running.
template <class Object>
Object* ObjectOf(HWND hwnd) {
  return reinterpret_cast<Object*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Messages that arrive before Listen, or after Destroy has cleared the pointer, get the system's
// default handling.
LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MessageHandler* handler = ObjectOf<MessageHandler>(hwnd);
  return handler != nullptr ? handler->Message(hwnd, message, wparam, lparam)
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
  if (message != WM_PAINT || panel == nullptr) {
    // A panel whose pointer is not stored yet counts as one that takes clicks.
    return PanelInput(hwnd, message, wparam, lparam, panel == nullptr || panel->takes_clicks);
  }
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  if (dc != nullptr && !panel->bits.empty()) PaintFace(*panel, dc);
  // Runs even when nothing was drawn: the BeginPaint and EndPaint pair validates the update
  // region, without which WM_PAINT would keep coming.
  EndPaint(hwnd, &paint);
  return 0;
}

// The handle starts null, so the caller has to fill it in after every call.
PanelWindow FaceOf(const Panel& panel, bool takes_clicks) {
  return {.bits = ToDibBits(panel.Face()),
          .width = panel.place.width,
          .height = panel.place.height,
          .takes_clicks = takes_clicks,
          .hwnd = nullptr};
}

// A second window in the same process (a test's) finds the classes there already.
bool Register(const WNDCLASSEXW& window_class) {
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// GetDpiForWindow exists from Windows 10 1607; before it the screen's logical dpi
// is the one every window has.
double DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const FARPROC proc = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
  // Looked up at run time, so the program still loads where the function does not exist. A null
  // hwnd, as before any window is made, goes straight to the screen's dpi, and so does a result of
  // 0.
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
  // The primary monitor has its origin at 0, 0, so its size is enough here.
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The origin is negative when a monitor lies to the left of the primary one or above it.
PixelRect VirtualScreen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

PixelRect ClientAreaOf(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Client coordinates start at 0, 0, so right and bottom are the width and height. If the call
  // fails, the area is empty.
  return {0, 0, client.right, client.bottom};
}

NativeWindows::NativeWindows(const WindowDescription& description, const FormPlan& plan, HWND parent)
    : description_(description), plan_(plan), parent_(parent), instance_(GetModuleHandleW(nullptr)) {}

NativeWindows::~NativeWindows() {
  // The windows go before the brush that paints their background.
  Destroy();
  if (back_brush_ != nullptr) DeleteObject(back_brush_);
}

bool NativeWindows::RegisterClasses() {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HICON icon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  // The 16x16 image for captions and Alt+Tab's small list, not the large one shrunk.
  const auto small_icon =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));

  // The system fills what it repaints of the window with BackColor, through
  // the class brush (given once the session has resolved the colour), and
  // every new size repaints the whole window.
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.style = CS_HREDRAW | CS_VREDRAW;
  form.lpfnWndProc = FormProc;
  form.hInstance = instance_;
  form.hIcon = icon;
  form.hIconSm = small_icon;
  form.hCursor = arrow;
  form.lpszClassName = kFormClass;

  WNDCLASSEXW owner = form;
  owner.lpfnWndProc = DefWindowProcW;
  owner.lpszClassName = kOwnerClass;

  WNDCLASSEXW panel = form;
  panel.lpfnWndProc = PanelProc;
  panel.hIcon = nullptr;
  panel.hIconSm = nullptr;
  panel.lpszClassName = kPanelClass;  // the face covers the panel: no brush

  // Stops at the first class that fails, so the last error is still that one's when the caller
  // reports it.
  return Register(form) && Register(owner) && Register(panel);
}

bool NativeWindows::CreateForm() {
  if (!RegisterClasses()) return false;
  const std::wstring caption = Widen(description_.form.caption);
  if (plan_.hidden_owner) {
    owner_ =
        CreateWindowExW(0, kOwnerClass, caption.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
    if (owner_ == nullptr) return false;
  }
  const PixelRect& place = plan_.place;
  // One argument serves two roles: the parent for a WS_CHILD style, the owner for a top-level
  // window. A given parent takes precedence over the hidden owner.
  hwnd_ = CreateWindowExW(plan_.ex_style, kFormClass, caption.c_str(), plan_.style, place.x, place.y, place.width,
                          place.height, parent_ != nullptr ? parent_ : owner_, nullptr, instance_, nullptr);
  return hwnd_ != nullptr;
}

// Read from the real window, so it needs CreateForm first; the size is what the system granted,
// not what the plan asked for.
Geometry NativeWindows::geometry() const {
  const PixelRect client = ClientAreaOf(hwnd_);
  return {.width = client.width, .height = client.height, .twips_per_pixel = TwipsPerPixelForDpi(DpiOf(hwnd_))};
}

bool NativeWindows::CreatePanels(const Session& session) {
  back_brush_ = CreateSolidBrush(ToColorRef(session.back_color()));
  SetClassLongPtrW(hwnd_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(back_brush_));
  // Sized once, so that no panel moves while its window points at it.
  const std::vector<Panel>& panels = session.panels();
  panels_.resize(panels.size());
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const Panel& panel = panels[i];
    PanelWindow& window = panels_[i];
    window = FaceOf(panel, plan_.panels_take_clicks);
    window.hwnd = CreateWindowExW(0, kPanelClass, nullptr, PanelStyle(*panel.settings), panel.place.x, panel.place.y,
                                  panel.place.width, panel.place.height, hwnd_, nullptr, instance_, nullptr);
    // Panels made so far stay as children of the form and go with it in Destroy.
    if (window.hwnd == nullptr) return false;
    // Points into panels_, so the vector must not grow or shrink while the panel windows exist.
    SetWindowLongPtrW(window.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
  }
  return true;
}

// Only the address is kept: the handler must outlive the window or Destroy must run first, as
// Scene's destructor sees to.
void NativeWindows::Listen(MessageHandler& handler) {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&handler));
}

// Windows gives the foreground to a program it starts itself; one started
// otherwise asks for it, so that the keys come to it.
void NativeWindows::Show() {
  ShowWindow(hwnd_, plan_.show_command);
  if (plan_.takes_foreground) {
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
  }
  // Sends a pending WM_PAINT at once, so the first picture does not wait for the message loop.
  UpdateWindow(hwnd_);
}

// More than a query: the message loop calls it each round, and for a child window it also follows
// the parent's client size. The size is remembered in plan_.place, so a parent going from 150x110
// to 200x140 causes one resize, and the next round finds both equal.
bool NativeWindows::Stands() {
  if (hwnd_ == nullptr || !IsWindow(hwnd_)) return false;
  if (parent_ == nullptr) return true;
  if (!IsWindow(parent_)) return false;
  const PixelRect client = ClientAreaOf(parent_);
  if (client.width != plan_.place.width || client.height != plan_.place.height) {
    plan_.place = client;
    SetWindowPos(hwnd_, nullptr, 0, 0, client.width, client.height, kFollow);
  }
  return true;
}

void NativeWindows::FollowDisplays() {
  if (hwnd_ == nullptr || plan_.cover == Cover::Nothing) return;
  const PixelRect covered = plan_.cover == Cover::PrimaryMonitor ? PrimaryMonitor() : VirtualScreen();
  SetWindowPos(hwnd_, nullptr, covered.x, covered.y, covered.width, covered.height, kFollow);
}

// Refits the panels to a new scale, then the form. Panels beyond the shorter of the two lists are
// left alone.
void NativeWindows::Rescale(std::span<const Panel> panels, const RECT& suggested) {
  if (hwnd_ == nullptr) return;
  for (std::size_t i = 0; i < panels_.size() && i < panels.size(); ++i) {
    const HWND hwnd = panels_[i].hwnd;
    // Replaces the whole element, handle included, which is why the handle is saved and put back.
    // Assigning in place keeps the element's address, so the pointer in the panel's user data
    // remains valid.
    panels_[i] = FaceOf(panels[i], plan_.panels_take_clicks);
    panels_[i].hwnd = hwnd;
    const PixelRect& place = panels[i].place;
    SetWindowPos(hwnd, nullptr, place.x, place.y, place.width, place.height, kFollow);
  }
  // A covering window takes its size from the displays, not from the suggestion. A child takes
  // neither, since Stands fits it to its parent.
  if (plan_.cover != Cover::Nothing) {
    FollowDisplays();
  } else if (parent_ == nullptr) {
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, kFollow);
  }
  // Asks for a full repaint, background included, even when the form itself was not resized.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// May run twice, as Scene's destructor and then this class's own both call it; the cleared handles
// make the second call do nothing. IsWindow covers a form that already went with its parent.
void NativeWindows::Destroy() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    // Cleared first, so that the messages DestroyWindow sends no longer reach the handler.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  // After the form, because destroying an owner also destroys the windows it owns.
  if (owner_ != nullptr && IsWindow(owner_)) DestroyWindow(owner_);
  hwnd_ = nullptr;
  owner_ = nullptr;
}

}  // namespace host::win32
