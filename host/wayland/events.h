// What the compositor says about the window, translated into calls on the
// session: its configures (size, full screen, focus), when it is first shown,
// the scale of the outputs it is on, the pointer's buttons and the close.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "host/common/session.h"
#include "host/wayland/display.h"
#include "host/wayland/paint.h"
#include "host/wayland/policy.h"
#include "host/wayland/window.h"

namespace host::wayland {

// Linux's button codes: the left and the right; the middle one and the rest are others.
Button ButtonFor(std::uint32_t code);

// The scale to draw at: the largest of the outputs the surface is on, or of all
// of them before it is on any (so that the first buffer is already sharp).
int ScaleFor(const std::vector<int>& entered, const std::vector<int>& all);

class Events final : public DisplayObserver {
 public:
  Events(Display& display, Window& window, Session& session, Painter& painter, const ToplevelPolicy& policy);
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;
  Events(Events&&) = delete;
  Events& operator=(Events&&) = delete;
  ~Events() override;

  // The scale and size the window starts at, before any configure.
  [[nodiscard]] int scale() const { return scale_; }
  [[nodiscard]] Size StartSize() const;

  // What the listeners hear; public for them.
  void ToplevelConfigured(Size size, bool activated);
  void SurfaceConfigured(std::uint32_t serial);
  void FramePresented();
  void Entered(wl_output* output);
  void Left(wl_output* output);
  void PointerEntered(std::uint32_t serial, wl_fixed_t x, wl_fixed_t y);
  void PointerMoved(wl_fixed_t x, wl_fixed_t y);
  void PointerLeft();
  void ButtonChanged(std::uint32_t code, bool pressed);
  void CloseAsked() { session_.Closed(); }

  void PointerAdded(wl_pointer* pointer) override;
  void PointerRemoved(wl_pointer* pointer) override;
  void OutputsChanged() override;

 private:
  [[nodiscard]] int CurrentScale() const;
  [[nodiscard]] Size OutputSize() const;
  void Apply(Size logical, int scale);
  void Showing();

  Display& display_;
  Window& window_;
  Session& session_;
  Painter& painter_;
  ToplevelPolicy policy_;
  Cursor cursor_;
  wl_pointer* pointer_ = nullptr;
  std::vector<wl_output*> entered_;
  Size configured_;  // the last toplevel configure's size, 0 for the client's choice
  Size logical_;     // the size drawn at, in logical pixels
  int scale_ = 1;
  bool activated_ = false;  // the last toplevel configure says the window has the focus
  bool configured_once_ = false;
  bool shown_ = false;
  int pointer_x_ = 0;  // in buffer pixels
  int pointer_y_ = 0;
};

}  // namespace host::wayland
