// The program's window on Wayland: one surface with the shell's toplevel role,
// titled with the caption, named by the desktop entry's id and asked to be full
// screen as the description's policy says. The panels are part of its pixels:
// the compositor knows nothing of them. And the arrow pointer shown over it.
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>

#include "host/wayland/display.h"
#include "host/wayland/policy.h"

struct xdg_surface;
struct xdg_toplevel;

namespace host::wayland {

class Window {
 public:
  Window(const Display& display, const ToplevelPolicy& policy);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&&) = delete;
  Window& operator=(Window&&) = delete;
  ~Window();

  [[nodiscard]] wl_surface* surface() const { return surface_; }
  [[nodiscard]] xdg_surface* shell_surface() const { return shell_surface_; }
  [[nodiscard]] xdg_toplevel* toplevel() const { return toplevel_; }

  // The first commit, with no buffer: the compositor answers with the first
  // configure, and only then may a buffer be attached.
  void Show() const;

 private:
  wl_surface* surface_;
  xdg_surface* shell_surface_;
  xdg_toplevel* toplevel_;
};

// The cursor theme's arrow, at the surface's scale, shown whenever the pointer
// enters the window. A system with no cursor theme leaves the compositor's own.
class Cursor {
 public:
  explicit Cursor(const Display& display);
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  Cursor(Cursor&&) = delete;
  Cursor& operator=(Cursor&&) = delete;
  ~Cursor();

  void Show(wl_pointer* pointer, std::uint32_t serial, int scale);

 private:
  void Load(int scale);

  const Display& display_;
  wl_surface* surface_;
  wl_cursor_theme* theme_ = nullptr;
  int theme_scale_ = 0;
};

}  // namespace host::wayland
