// The native windows of both programs: the window made from the description and
// its plan (with the hidden owner that keeps it off the taskbar, or as a child of
// a window given to it), and a child window for each picture panel, showing the
// panel's face. What the screen looks like to them: its dpi, its primary monitor
// and the whole virtual screen.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/common/session.h"
#include "host/description.h"
#include "host/win32/policy.h"
#include "host/win32/windows.h"

namespace host::win32 {

// What the window's messages go to: the program's events, or the saver's.
class MessageHandler {
 public:
  MessageHandler() = default;
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;
  MessageHandler(MessageHandler&&) = delete;
  MessageHandler& operator=(MessageHandler&&) = delete;
  virtual ~MessageHandler() = default;

  virtual LRESULT Message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) = 0;
};

// A panel's window and the face it paints, as a top-down 32-bit DIB.
struct PanelWindow {
  std::vector<std::uint32_t> bits;
  int width = 0;
  int height = 0;
  bool takes_clicks = true;
  HWND hwnd = nullptr;
};

// The dpi of a window (or, for none, of the screen), from which the twips in a pixel follow.
double DpiOf(HWND hwnd);
PixelRect PrimaryMonitor();
PixelRect VirtualScreen();
// A window's client area, from its top-left corner.
PixelRect ClientAreaOf(HWND hwnd);

class NativeWindows {
 public:
  // parent: the window a child plan is placed in; none for a top-level window.
  NativeWindows(const WindowDescription& description, const FormPlan& plan, HWND parent = nullptr);
  NativeWindows(const NativeWindows&) = delete;
  NativeWindows& operator=(const NativeWindows&) = delete;
  NativeWindows(NativeWindows&&) = delete;
  NativeWindows& operator=(NativeWindows&&) = delete;
  ~NativeWindows();

  // Registers the window classes and creates the window, not yet shown.
  bool CreateForm();
  // The window's surface in pixels and its scale, once created.
  [[nodiscard]] Geometry geometry() const;
  // Gives the window the BackColor the session resolved, then creates the
  // panels' windows in the description's order.
  bool CreatePanels(const Session& session);
  // From now on the window's messages go to the handler.
  void Listen(MessageHandler& handler);
  void Show();

  // Whether the window still stands; a child keeps filling its parent's client
  // area while the parent does.
  [[nodiscard]] bool Stands();
  // The displays changed: a window covering them follows them.
  void FollowDisplays();
  // The scale changed: the panels take their new places and faces, and the
  // window its new place (what it covers, or the one the system suggests).
  void Rescale(std::span<const Panel> panels, const RECT& suggested);
  // Destroys the window, its panels and its owner; no message reaches the
  // handler on the way.
  void Destroy();

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] const FormPlan& plan() const { return plan_; }

 private:
  bool RegisterClasses();

  const WindowDescription& description_;
  FormPlan plan_;
  HWND parent_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HBRUSH back_brush_ = nullptr;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<PanelWindow> panels_;  // in the description's order
};

}  // namespace host::win32
