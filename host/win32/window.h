// The program's native windows: the form window made from the description (and
// the hidden owner that keeps it off the taskbar), and a child window for each
// picture panel, showing the panel's face.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/common/session.h"
#include "host/description.h"
#include "host/win32/policy.h"
#include "host/win32/windows.h"

namespace host::win32 {

class Events;

// A panel's window and the face it paints, as a top-down 32-bit DIB.
struct PanelWindow {
  std::vector<std::uint32_t> bits;
  int width = 0;
  int height = 0;
  HWND hwnd = nullptr;
};

class NativeWindows {
 public:
  explicit NativeWindows(const WindowDescription& description);
  NativeWindows(const NativeWindows&) = delete;
  NativeWindows& operator=(const NativeWindows&) = delete;
  NativeWindows(NativeWindows&&) = delete;
  NativeWindows& operator=(NativeWindows&&) = delete;
  ~NativeWindows();

  // Registers the window classes and creates the form window, not yet shown.
  bool CreateForm();
  // The form window's surface in pixels and its scale, once created.
  [[nodiscard]] Geometry geometry() const;
  // Creates the panels' windows on the form window, in the policy's order.
  bool CreatePanels(std::span<const Panel> panels);
  // From now on the form window's messages go to events.
  void Listen(Events& events);
  void Show();

  // The primary monitor changed: a window covering it follows it.
  void FollowMonitor();
  // The scale changed: the panels take their new places and faces, and the
  // window its new place (the monitor, or the one the system suggests).
  void Rescale(std::span<const Panel> panels, const RECT& suggested);

  [[nodiscard]] HWND hwnd() const { return hwnd_; }

 private:
  bool RegisterClasses();

  const WindowDescription& description_;
  HINSTANCE instance_ = nullptr;
  HBRUSH back_brush_ = nullptr;
  FormPlan plan_;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<PanelWindow> panels_;  // in the description's order
};

}  // namespace host::win32
