// The screen saver's one native window: a popup over the whole virtual screen
// (every monitor), or a child filling the client area of the window the settings
// dialog gives for its preview. The window system fills it with BackColor (the
// class brush); the window paints the panels' faces over that at their places.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/common/session.h"
#include "host/win32/windows.h"
#include "host/win32_saver/policy.h"

namespace host::win32_saver {

class Events;

// Where the window goes: over the virtual screen, or into a parent's client area.
struct Placement {
  HWND parent = nullptr;  // the preview's; none for the full screen
  RECT rect{};            // in screen pixels, or in the parent's client pixels
  double twips_per_pixel = 15.0;
};

// The virtual screen, or the parent's client area, at the screen's scale.
Placement FullScreenPlacement();
Placement PreviewPlacement(HWND parent);

class SaverWindow {
 public:
  SaverWindow(const WindowPlan& plan, const Placement& placement) : plan_(plan), placement_(placement) {}
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;
  SaverWindow(SaverWindow&&) = delete;
  SaverWindow& operator=(SaverWindow&&) = delete;
  ~SaverWindow();

  // The surface the session starts with: the placement's size and scale.
  [[nodiscard]] Geometry geometry() const;

  // Creates the window, not yet shown, with its messages going to events; false
  // when Windows refuses (GetLastError says why).
  bool Create(const WindowDescription& description, Events& events);
  // Destroys the window. Windows sends it messages on the way, which reach the
  // events it was created with, so this must come while they still exist.
  void Destroy();
  // The faces the window paints, from the session's panels.
  void SetFaces(std::span<const Panel> panels);
  void PaintFaces(HDC dc) const;
  void Show();

  // A preview keeps filling its parent's client area: false once the parent is gone.
  bool FollowParent();
  // The full screen keeps covering every monitor when they change.
  void FollowScreen();

  [[nodiscard]] HWND hwnd() const { return hwnd_; }
  [[nodiscard]] const WindowPlan& plan() const { return plan_; }

 private:
  struct Face {
    PixelRect place;
    std::vector<std::uint32_t> bits;  // a top-down 32-bit DIB
  };

  WindowPlan plan_;
  Placement placement_;
  HBRUSH back_brush_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<Face> faces_;
};

}  // namespace host::win32_saver
