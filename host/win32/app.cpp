// Start-up and the message loop of the Windows backend.
#include "host/win32/app.h"

#include <cstdio>

#include "host/common/panels.h"

namespace host::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"RosefallForm";
constexpr wchar_t kOwnerClass[] = L"RosefallOwner";
constexpr wchar_t kPanelClass[] = L"RosefallPanel";
constexpr wchar_t kErrorCaption[] = L"rosefall";
constexpr int kIconResource = 1;
constexpr DWORD kFormStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kPanelStyle = WS_CHILD | WS_VISIBLE;
constexpr double kDefaultDpi = 96.0;

template <class Object>
Object* ObjectOf(HWND hwnd, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* object = static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return object;
  }
  return reinterpret_cast<Object*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  App* app = ObjectOf<App>(hwnd, message, lparam);
  return app != nullptr ? app->FormMessage(hwnd, message, wparam, lparam)
                        : DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Panel* panel = ObjectOf<Panel>(hwnd, message, lparam);
  return panel != nullptr ? App::PanelMessage(*panel, hwnd, message, wparam, lparam)
                          : DefWindowProcW(hwnd, message, wparam, lparam);
}

// GetDpiForWindow exists from Windows 10 1607; before it the screen's logical dpi
// is the one every window has.
double DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const FARPROC proc = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
  if (proc != nullptr) {
    const UINT dpi = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(proc))(hwnd);
    if (dpi != 0) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDefaultDpi;
}

// The primary monitor's whole area: a maximised window would only get the work
// area, leaving the taskbar uncovered.
RECT PrimaryMonitorRect() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return info.rcMonitor;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

std::string CreationFailure(const char* what) {
  char line[96];
  std::snprintf(line, sizeof line, "rosefall: cannot create the %s (error %lu)", what, GetLastError());
  return line;
}

}  // namespace

App::App(const Project& project) : project_(project), instance_(GetModuleHandleW(nullptr)) {}

App::~App() {
  if (back_brush_ != nullptr) DeleteObject(back_brush_);
}

int App::Run() {
  if (!RegisterClasses() || !CreateForm()) {
    Fail(CreationFailure("window"));
    return exit_status_;
  }
  object_ = project_.create_form(services_);
  if (!CreatePanels()) {
    Fail(CreationFailure("picture panels"));
    return exit_status_;
  }
  // Like the other hosts, the timer runs from the window's creation.
  if (description().timer.enabled) schedule_.emplace(description().timer.interval_ms, pacer_.Now());
  running_ = true;
  Show();
  Loop();
  return exit_status_;
}

bool App::RegisterClasses() {
  back_brush_ = CreateSolidBrush(ToColorRef(description().form.back_color));
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HICON icon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
  // The 16x16 image for captions and Alt+Tab's small list, not the large one shrunk.
  const auto small_icon =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));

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
  panel.hbrBackground = nullptr;  // the panel fills its own BackColor
  panel.lpszClassName = kPanelClass;

  return RegisterClassExW(&form) != 0 && RegisterClassExW(&owner) != 0 && RegisterClassExW(&panel) != 0;
}

bool App::CreateForm() {
  const std::wstring caption = Widen(std::string(description().form.caption));
  // An owned window gets no taskbar button, yet unlike a tool window it stays in
  // Alt+Tab. The owner itself is never shown.
  owner_ = CreateWindowExW(0, kOwnerClass, caption.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  if (owner_ == nullptr) return false;
  const RECT screen = PrimaryMonitorRect();
  form_ = CreateWindowExW(0, kFormClass, caption.c_str(), kFormStyle, screen.left, screen.top,
                          screen.right - screen.left, screen.bottom - screen.top, owner_, nullptr, instance_, this);
  if (form_ == nullptr) return false;
  twips_per_pixel_ = TwipsPerPixelForDpi(DpiOf(form_));
  RECT client{};
  GetClientRect(form_, &client);
  surface_.emplace(client.right, client.bottom, ToColorRef(description().form.back_color));
  return true;
}

bool App::CreatePanels() {
  const std::span<const PanelSettings> settings = description().panels;
  // Reserved whole, so that no panel moves once its window points at it.
  panels_.reserve(settings.size());
  for (const PanelSettings& each : settings) {
    Panel panel{&each, ToPixels(each.place, twips_per_pixel_), {}, {}, nullptr};
    std::string error;
    if (!DecodeGif(each.picture, panel.picture, error)) panel.picture = {};  // the panel shows its BackColor only
    panel.bits = ToDibBits(panel.picture);
    panels_.push_back(std::move(panel));
    cutouts_.push_back(panels_.back().place);
  }
  for (Panel& panel : panels_) {
    panel.hwnd = CreateWindowExW(0, kPanelClass, nullptr, kPanelStyle, panel.place.x, panel.place.y, panel.place.width,
                                 panel.place.height, form_, nullptr, instance_, &panel);
    if (panel.hwnd == nullptr) return false;
  }
  return true;
}

void App::Show() {
  ShowWindow(form_, SW_SHOW);
  UpdateWindow(form_);
  if (activation_.OnShown()) Deliver(Event::Activate);
}

void App::PlaceOnPrimaryMonitor() {
  const RECT screen = PrimaryMonitorRect();
  SetWindowPos(form_, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Messages first, then the tick if it is due, then sleep to the next deadline or
// message. Ticks missed while messages kept the loop busy coalesce into one.
void App::Loop() {
  while (running_) {
    MSG msg;
    while (running_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Stop(0);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!running_) break;
    if (!schedule_) {
      Pacer::WaitForMessage();
      continue;
    }
    if (schedule_->Take(pacer_.Now())) Deliver(Event::Timer);
    if (running_) pacer_.WaitUntil(schedule_->deadline());
  }
}

void App::Deliver(Event event) {
  if (!running_ || delivering_) return;  // one routine at a time, none after the end
  delivering_ = true;
  const Delivery delivery = host::Deliver(*object_, event);
  // Also after a failure: what the routine drew before it stays drawn.
  PaintChanges();
  delivering_ = false;
  if (delivery.result == Delivery::Result::Failed) {
    Fail(delivery.message);
  } else if (delivery.result == Delivery::Result::Ended) {
    Stop(0);
  }
}

void App::PaintChanges() {
  const std::span<const ColourChange> changes = surface_->TakeChanges();
  if (changes.empty()) return;
  const HDC dc = GetDC(form_);
  if (dc == nullptr) return;
  win32::PaintChanges(dc, changes);
  ReleaseDC(form_, dc);
}

void App::Stop(int exit_status) {
  running_ = false;
  exit_status_ = exit_status;
}

// The line goes to stderr for a console that started the program, and to a
// message box for everyone else.
void App::Fail(const std::string& line) {
  Stop(1);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  MessageBoxW(form_, Widen(line).c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
}

}  // namespace host::win32
