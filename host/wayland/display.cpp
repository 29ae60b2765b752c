/*
 * Connects to the compositor, binds the globals the window needs and passes later changes on to
 * one observer. Open runs two round trips, during which the listener tables call back into Global,
 * Capabilities and the Output records, and then checks that nothing required is absent. The same
 * callbacks serve after opening, when seats and outputs may come and go. The Display owns each
 * proxy it binds and the connection itself, and gives the proxies up before disconnecting.
 */
#include "host/wayland/display.h"

#include <unistd.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host::wayland {
namespace {

// damage_buffer came with version 4 of the compositor; the output's scale with
// version 2. The shell and the seat are asked for their first versions:
// nothing later is needed, and no event of a later one can then arrive.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kOutputVersion = 2;
constexpr std::uint32_t kShellVersion = 1;
constexpr std::uint32_t kSeatVersion = 1;

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t version) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

// The data pointer is whatever was given when the listener was added: the Display for the
// registry, shell and seat, an Output for an output. The casts rely on that pairing.
Display& Of(void* data) { return *static_cast<Display*>(data); }
Output& OutputOf(void* data) { return *static_cast<Output*>(data); }

const wl_registry_listener kRegistry{
    .global = [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version) { Of(data).Global(registry, name, interface, version); },
    .global_remove = [](void* data, wl_registry* /*registry*/, std::uint32_t name) { Of(data).GlobalRemoved(name); },
};

const wl_seat_listener kSeat{
    .capabilities = [](void* data, wl_seat* /*seat*/,
                       std::uint32_t capabilities) { Of(data).Capabilities(capabilities); },
    .name = [](void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {},
};

const wl_output_listener kOutput{
    .geometry = [](void* /*data*/, wl_output* /*output*/, std::int32_t /*x*/, std::int32_t /*y*/,
                   std::int32_t /*width_mm*/, std::int32_t /*height_mm*/, std::int32_t /*subpixel*/,
                   const char* /*make*/, const char* /*model*/, std::int32_t /*transform*/) {},
    .mode =
        [](void* data, wl_output* /*output*/, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t /*refresh*/) {
          // An output may also announce modes it is not using, so one without the current flag is
          // ignored.
          if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) OutputOf(data).mode = {width, height};
        },
    .done = [](void* data, wl_output* /*output*/) { OutputOf(data).display->OutputDone(); },
    .scale = [](void* data, wl_output* /*output*/, std::int32_t factor) { OutputOf(data).scale = std::max(factor, 1); },
    // Events of later versions than the one bound; none can arrive.
    .name = nullptr,
    .description = nullptr,
};

// The compositor checks that the client is alive.
const xdg_wm_base_listener kShell{
    .ping = [](void* /*data*/, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

// An unset or empty variable is shown as wayland-0, the name the client library falls back to when
// the variable is unset.
std::string CannotConnect() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return std::string("rosefall: cannot connect to the Wayland compositor \"") +
         (name != nullptr && *name != '\0' ? name : "wayland-0") + "\"";
}

}  // namespace

// The error's code and interface mean something only when the display's error is EPROTO; other
// errors get the general line. The interface can stay null even then, hence the fallback wording.
std::string FailureLine(wl_display* display) {
  if (wl_display_get_error(display) == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
    return std::string("rosefall: the Wayland compositor ended the connection: protocol error ") +
           std::to_string(code) + " on " + (interface != nullptr ? interface->name : "an object");
  }
  return "rosefall: lost the connection to the Wayland compositor";
}

std::unique_ptr<Display> Display::Open(std::string& error) {
  wl_display* connection = wl_display_connect(nullptr);
  if (connection == nullptr) {
    error = CannotConnect();
    return nullptr;
  }
  // From here the Display owns the connection, so each early return below disconnects through the
  // destructor. The constructor is private, which rules out make_unique.
  std::unique_ptr<Display> display(new Display(connection));
  display->registry_ = wl_display_get_registry(connection);
  wl_registry_add_listener(display->registry_, &kRegistry, display.get());
  // The first round trip brings the globals, the second what the seat and the
  // outputs say of themselves.
  if (wl_display_roundtrip(connection) < 0 || wl_display_roundtrip(connection) < 0) {
    // The line is built before returning, while the connection it reads the error from still
    // exists.
    error = FailureLine(connection);
    return nullptr;
  }
  // A global that was never announced does not make a round trip fail, so it is checked
  // separately. A seat and outputs are not required.
  error = display->Missing();
  if (!error.empty()) return nullptr;
  return display;
}

// Proxies belong to the connection, so they go before the disconnect. Members may still be null
// when Open gave up early or the compositor offered no such global.
Display::~Display() {
  for (const std::unique_ptr<Output>& output : outputs_) wl_output_destroy(output->proxy);
  if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

// Global skips a compositor older than version 4, so that case ends up here as a null pointer,
// just like one not offered at all.
std::string Display::Missing() const {
  const char* missing = compositor_ == nullptr ? "wl_compositor version 4"
                        : shm_ == nullptr      ? "wl_shm"
                        : wm_base_ == nullptr  ? "xdg_wm_base"
                                               : nullptr;
  if (missing == nullptr) return {};
  return std::string("rosefall: the Wayland compositor offers no ") + missing;
}

// The pointer usually appears during Open, before anyone can be watching, so it is announced again
// here. Passing null stops the notices.
void Display::Watch(DisplayObserver* observer) {
  observer_ = observer;
  if (observer_ != nullptr && pointer_ != nullptr) observer_->PointerAdded(pointer_);
}

void Display::Lost() const {
  const std::string line = FailureLine(display_) + "\n";
  // Written directly because _exit flushes no stdio buffers. The result is dropped, since the
  // process ends either way.
  const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(written);
  _exit(1);
}

// Runs for globals present at the start and for those announced later. The null checks keep the
// first of each kind, while every output of a sufficient version is kept. The version checks
// matter because binding a higher version than the one offered is a protocol error.
void Display::Global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  const std::string_view which = interface;
  if (which == wl_compositor_interface.name && version >= kCompositorVersion && compositor_ == nullptr) {
    compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, kCompositorVersion);
  } else if (which == wl_shm_interface.name && shm_ == nullptr) {
    shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, 1);
  } else if (which == xdg_wm_base_interface.name && wm_base_ == nullptr) {
    wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, kShellVersion);
    xdg_wm_base_add_listener(wm_base_, &kShell, this);
  } else if (which == wl_seat_interface.name && seat_ == nullptr) {
    // The first seat is the one the user sits at; a second is rare.
    seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, kSeatVersion);
    seat_name_ = name;
    wl_seat_add_listener(seat_, &kSeat, this);
  } else if (which == wl_output_interface.name && version >= kOutputVersion) {
    // The Output's address becomes its listener's data, so it lives on the heap, where growth of
    // the vector does not move it.
    auto output = std::make_unique<Output>();
    output->display = this;
    output->name = name;
    output->proxy = Bind<wl_output>(registry, name, &wl_output_interface, kOutputVersion);
    wl_output_add_listener(output->proxy, &kOutput, output.get());
    outputs_.push_back(std::move(output));
  }
}

void Display::GlobalRemoved(std::uint32_t name) {
  if (seat_ != nullptr && name == seat_name_) {
    // Losing the seat is handled as losing its capabilities, so the observer hears of the
    // pointer's removal and the pointer is destroyed before the seat. With seat_ null again, a
    // seat announced later can be bound.
    Capabilities(0);
    wl_seat_destroy(seat_);
    seat_ = nullptr;
    return;
  }
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->name == name; });
  if (gone == outputs_.end()) return;
  // The proxy goes first, since its listener points at the Output that the erase frees. The
  // observer is told last and so finds the list already without it.
  wl_output_destroy((*gone)->proxy);
  outputs_.erase(gone);
  OutputDone();
}

// Only the pointer is of use: keys are ignored, so the keyboard is never asked for.
void Display::Capabilities(std::uint32_t capabilities) {
  // The event carries the seat's full set of capabilities, so it is compared with the pointer held
  // now; repeating the same set changes nothing.
  const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (has_pointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    if (observer_ != nullptr) observer_->PointerAdded(pointer_);
  } else if (!has_pointer && pointer_ != nullptr) {
    // The observer is told while the pointer is still valid, so it can let go of what it attached
    // to it.
    if (observer_ != nullptr) observer_->PointerRemoved(pointer_);
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
  }
}

// Reached when an output has finished a batch of events or has been removed. While Open runs there
// is no observer, so the first batches pass silently and their values are read from outputs().
void Display::OutputDone() const {
  if (observer_ != nullptr) observer_->OutputsChanged();
}

}  // namespace host::wayland
