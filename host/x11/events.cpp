#include "host/x11/events.h"

namespace host::x11 {
namespace {

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 3;

bool OnSurface(int x, int y, Size surface, std::span<const PixelRect> panels) {
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return false;
  for (const PixelRect& panel : panels) {
    if (panel.Contains(x, y)) return false;
  }
  return true;
}

}  // namespace

bool ActivationLatch::On(const PlatformEvent& event) {
  using Kind = PlatformEvent::Kind;
  switch (event.kind) {
    case Kind::Configure:
      window_ = event.size;
      break;
    case Kind::Bounds:
      monitor_ = event.size;
      break;
    case Kind::Map:
    case Kind::Exposed:
      mapped_ = true;
      break;  // only a viewable window is exposed
    case Kind::Unmap:
      mapped_ = false;
      break;
  }
  if (delivered_ || !Ready()) return false;
  delivered_ = true;
  return true;
}

bool ClickTracker::On(const ButtonEvent& event, Size surface, std::span<const PixelRect> panels) {
  if (event.button != kLeftButton && event.button != kRightButton) return false;
  const bool on_surface = OnSurface(event.x, event.y, surface, panels);
  if (event.press) {
    if (held_ == 0 && on_surface) held_ = event.button;
    return false;
  }
  if (event.button != held_) return false;
  held_ = 0;
  return on_surface;
}

}  // namespace host::x11
