/*
 * Creates the program's xdg-shell window and draws the pointer's image over it. The window's three
 * protocol objects are built one upon another and described from the policy, then wait for a
 * commit to start the configure exchange. The cursor has a surface of its own and loads its theme
 * when first shown, at the scale asked for.
 */
#include "host/wayland/window.h"

#include <xdg-shell-client-protocol.h>

#include <cstdlib>
#include <string>

namespace host::wayland {
namespace {

constexpr int kCursorSize = 24;  // the themes' usual size, in logical pixels

// The size the desktop asks for, as the cursor library's own clients read it.
int CursorSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int asked = size != nullptr ? std::atoi(size) : 0;
  // atoi gives 0 for text that is no number, so that, zero and negative sizes fall back to 24.
  return asked > 0 ? asked : kCursorSize;
}

}  // namespace

Window::Window(const Display& display, const ToplevelPolicy& policy)
    : surface_(wl_compositor_create_surface(display.compositor())),
      shell_surface_(xdg_wm_base_get_xdg_surface(display.wm_base(), surface_)),
      toplevel_(xdg_surface_get_toplevel(shell_surface_)) {
  const std::string title(policy.title);
  xdg_toplevel_set_title(toplevel_, title.c_str());
  const std::string app_id(kAppId);
  xdg_toplevel_set_app_id(toplevel_, app_id.c_str());
  if (policy.fullscreen) {
    // No output named: the compositor puts it on the one it sees fit.
    xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  } else {
    // Equal minimum and maximum ask the compositor for a window of fixed size.
    xdg_toplevel_set_min_size(toplevel_, policy.restored.width, policy.restored.height);
    xdg_toplevel_set_max_size(toplevel_, policy.restored.width, policy.restored.height);
  }
}

// The protocol wants the role objects gone before the surface they were made from.
Window::~Window() {
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(shell_surface_);
  wl_surface_destroy(surface_);
}

// No buffer is attached yet: this commit asks for the first configure, so the listeners must
// already be in place.
void Window::Show() const { wl_surface_commit(surface_); }

Cursor::Cursor(const Display& display)
    : display_(display), surface_(wl_compositor_create_surface(display.compositor())) {}

Cursor::~Cursor() {
  if (theme_ != nullptr) wl_cursor_theme_destroy(theme_);
  wl_surface_destroy(surface_);
}

void Cursor::Load(int scale) {
  // A theme is kept until the scale changes; a load that failed is tried again at the next call.
  if (theme_ != nullptr && theme_scale_ == scale) return;
  if (theme_ != nullptr) wl_cursor_theme_destroy(theme_);
  theme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale, display_.shm());
  theme_scale_ = scale;
}

void Cursor::Show(wl_pointer* pointer, std::uint32_t serial, int scale) {
  Load(scale);
  wl_cursor* arrow = theme_ != nullptr ? wl_cursor_theme_get_cursor(theme_, "left_ptr") : nullptr;
  if (arrow == nullptr && theme_ != nullptr) arrow = wl_cursor_theme_get_cursor(theme_, "default");
  if (arrow == nullptr || arrow->image_count == 0) return;
  wl_cursor_image* image = arrow->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  // A buffer's size must be a whole number of logical pixels at its scale.
  const int by =
      image->width % static_cast<unsigned>(scale) == 0 && image->height % static_cast<unsigned>(scale) == 0 ? scale : 1;
  wl_surface_set_buffer_scale(surface_, by);
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(surface_);
  // The hotspot is in logical pixels: at scale 2 a 48x48 image with its hotspot at 10 passes 5,
  // while a 25x25 one keeps scale 1 and passes 10.
  wl_pointer_set_cursor(pointer, serial, surface_, static_cast<std::int32_t>(image->hotspot_x) / by,
                        static_cast<std::int32_t>(image->hotspot_y) / by);
}

}  // namespace host::wayland
