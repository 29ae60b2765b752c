#include "host/wayland/events.h"

#include <linux/input-event-codes.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <span>

namespace host::wayland {
namespace {

Events& Of(void* data) { return *static_cast<Events*>(data); }

const xdg_surface_listener kShellSurface{
    .configure = [](void* data, xdg_surface* /*surface*/, std::uint32_t serial) { Of(data).SurfaceConfigured(serial); },
};

// The states come as an array of 32-bit values.
bool Has(const wl_array* states, std::uint32_t state) {
  const std::span<const std::uint32_t> all(static_cast<const std::uint32_t*>(states->data),
                                           states->size / sizeof(std::uint32_t));
  return std::find(all.begin(), all.end(), state) != all.end();
}

const xdg_toplevel_listener kToplevel{
    .configure =
        [](void* data, xdg_toplevel* /*toplevel*/, std::int32_t width, std::int32_t height, wl_array* states) {
          Of(data).ToplevelConfigured({width, height}, Has(states, XDG_TOPLEVEL_STATE_ACTIVATED));
        },
    .close = [](void* data, xdg_toplevel* /*toplevel*/) { Of(data).CloseAsked(); },
    // Events of later versions than the one bound; none can arrive.
    .configure_bounds = nullptr,
    .wm_capabilities = nullptr,
};

const wl_surface_listener kSurface{
    .enter = [](void* data, wl_surface* /*surface*/, wl_output* output) { Of(data).Entered(output); },
    .leave = [](void* data, wl_surface* /*surface*/, wl_output* output) { Of(data).Left(output); },
};

const wl_callback_listener kFrame{
    .done =
        [](void* data, wl_callback* callback, std::uint32_t /*time*/) {
          wl_callback_destroy(callback);
          Of(data).FramePresented();
        },
};

const wl_pointer_listener kPointer{
    .enter = [](void* data, wl_pointer* /*pointer*/, std::uint32_t serial, wl_surface* /*surface*/, wl_fixed_t x,
                wl_fixed_t y) { Of(data).PointerEntered(serial, x, y); },
    .leave = [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                wl_surface* /*surface*/) { Of(data).PointerLeft(); },
    .motion = [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*time*/, wl_fixed_t x,
                 wl_fixed_t y) { Of(data).PointerMoved(x, y); },
    .button = [](void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/, std::uint32_t /*time*/,
                 std::uint32_t code,
                 std::uint32_t state) { Of(data).ButtonChanged(code, state == WL_POINTER_BUTTON_STATE_PRESSED); },
    .axis = [](void* /*data*/, wl_pointer* /*pointer*/, std::uint32_t /*time*/, std::uint32_t /*axis*/,
               wl_fixed_t /*value*/) {},
    // Events of later versions than the one bound; none can arrive.
    .frame = nullptr,
    .axis_source = nullptr,
    .axis_stop = nullptr,
    .axis_discrete = nullptr,
    .axis_value120 = nullptr,
};

}  // namespace

Button ButtonFor(std::uint32_t code) {
  if (code == BTN_LEFT) return Button::Left;
  if (code == BTN_RIGHT) return Button::Right;
  return Button::Other;
}

int ScaleFor(const std::vector<int>& entered, const std::vector<int>& all) {
  const std::vector<int>& from = entered.empty() ? all : entered;
  return from.empty() ? 1 : std::max(*std::max_element(from.begin(), from.end()), 1);
}

Events::Events(Display& display, Window& window, Session& session, Painter& painter, const ToplevelPolicy& policy)
    : display_(display),
      window_(window),
      session_(session),
      painter_(painter),
      policy_(policy),
      cursor_(display),
      scale_(CurrentScale()) {
  xdg_surface_add_listener(window_.shell_surface(), &kShellSurface, this);
  xdg_toplevel_add_listener(window_.toplevel(), &kToplevel, this);
  wl_surface_add_listener(window_.surface(), &kSurface, this);
  display_.Watch(this);
}

Events::~Events() { display_.Watch(nullptr); }

int Events::CurrentScale() const {
  std::vector<int> entered;
  std::vector<int> all;
  for (const std::unique_ptr<Output>& output : display_.outputs()) {
    all.push_back(output->scale);
    if (std::find(entered_.begin(), entered_.end(), output->proxy) != entered_.end()) entered.push_back(output->scale);
  }
  return ScaleFor(entered, all);
}

// The output the window is on, or the first there is.
Size Events::OutputSize() const {
  const Output* on = nullptr;
  for (const std::unique_ptr<Output>& output : display_.outputs()) {
    const bool entered = std::find(entered_.begin(), entered_.end(), output->proxy) != entered_.end();
    if (on == nullptr || entered) on = output.get();
    if (entered) break;
  }
  return on != nullptr ? OutputLogicalSize(on->mode, on->scale) : Size{};
}

Size Events::StartSize() const {
  const Size logical = LogicalSizeFor({}, policy_, OutputSize());
  return {logical.width * scale_, logical.height * scale_};
}

void Events::ToplevelConfigured(Size size, bool activated) {
  configured_ = size;
  activated_ = activated;
}

// A configure is acknowledged and answered with a commit at the size it asks
// for; one that changes nothing is still answered, since the compositor waits
// for the commit. The first buffer asks to hear when it is shown.
void Events::SurfaceConfigured(std::uint32_t serial) {
  xdg_surface_ack_configure(window_.shell_surface(), serial);
  const bool first = !configured_once_;
  configured_once_ = true;
  Apply(LogicalSizeFor(configured_, policy_, OutputSize()), scale_);
  if (!painter_.Commit(first ? &kFrame : nullptr, this)) wl_surface_commit(window_.surface());
  // The focus arriving counts as the window being shown, if it comes first;
  // the routine then draws on the window at the size it was just given.
  if (activated_) Showing();
}

// A new size or scale: the picture is drawn again from the background and the
// panels at their new places, so the session forgets every drop it drew.
void Events::Apply(Size logical, int scale) {
  if (painter_.size().width != 0 && logical == logical_ && scale == scale_) return;
  logical_ = logical;
  scale_ = scale;
  const Size pixels{logical.width * scale, logical.height * scale};
  const double twips_per_pixel = TwipsPerPixelForScale(scale);
  if (twips_per_pixel != session_.geometry().twips_per_pixel) session_.ScaleChanged(twips_per_pixel);
  session_.Resized(pixels.width, pixels.height);
  session_.Exposed({0, 0, pixels.width, pixels.height});
  painter_.Resize(pixels, scale);
}

// The compositor has shown the first buffer, or given the window the focus.
void Events::Showing() {
  if (shown_) return;
  shown_ = true;
  session_.Shown();
}

void Events::FramePresented() { Showing(); }

void Events::Entered(wl_output* output) {
  if (std::find(entered_.begin(), entered_.end(), output) == entered_.end()) entered_.push_back(output);
  OutputsChanged();
}

void Events::Left(wl_output* output) {
  entered_.erase(std::remove(entered_.begin(), entered_.end(), output), entered_.end());
  OutputsChanged();
}

// A new scale is followed at once, at the same logical size: the compositor
// sends a configure of its own if the size changes too.
void Events::OutputsChanged() {
  entered_.erase(std::remove_if(entered_.begin(), entered_.end(),
                                [&](wl_output* output) {
                                  return std::none_of(display_.outputs().begin(), display_.outputs().end(),
                                                      [&](const auto& o) { return o->proxy == output; });
                                }),
                 entered_.end());
  const int scale = CurrentScale();
  if (!configured_once_) {
    scale_ = scale;  // the first configure draws at it
    return;
  }
  if (scale == scale_) return;
  Apply(logical_, scale);
  painter_.Commit();
}

void Events::PointerAdded(wl_pointer* pointer) {
  pointer_ = pointer;
  wl_pointer_add_listener(pointer, &kPointer, this);
}

void Events::PointerRemoved(wl_pointer* pointer) {
  if (pointer != pointer_) return;
  pointer_ = nullptr;
  session_.ButtonsLost();
}

void Events::PointerEntered(std::uint32_t serial, wl_fixed_t x, wl_fixed_t y) {
  PointerMoved(x, y);
  if (pointer_ != nullptr) cursor_.Show(pointer_, serial, scale_);
}

// Surface coordinates are logical; the session's are the buffer's pixels.
void Events::PointerMoved(wl_fixed_t x, wl_fixed_t y) {
  pointer_x_ = static_cast<int>(wl_fixed_to_double(x) * scale_);
  pointer_y_ = static_cast<int>(wl_fixed_to_double(y) * scale_);
}

// While a button is held the pointer stays with the window; leaving then means
// something took it away, and the release goes elsewhere.
void Events::PointerLeft() { session_.ButtonsLost(); }

void Events::ButtonChanged(std::uint32_t code, bool pressed) {
  if (pressed) {
    session_.ButtonPressed(ButtonFor(code), pointer_x_, pointer_y_);
  } else {
    session_.ButtonReleased(ButtonFor(code), pointer_x_, pointer_y_);
  }
}

}  // namespace host::wayland
