// The connection to the Wayland compositor: opening it, the globals the window
// needs (the compositor, shared memory, the shell, the seat and the outputs),
// what each output says of its size and scale, and the one line the program
// ends with when the connection fails.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/wayland/policy.h"

struct xdg_wm_base;

namespace host::wayland {

class Display;

struct Output {
  Display* display = nullptr;
  wl_output* proxy = nullptr;
  std::uint32_t name = 0;  // the global's name, by which the registry removes it
  int scale = 1;
  Size mode;  // the current mode, in the output's own pixels
};

// Told about what changes after the connection is open.
class DisplayObserver {
 public:
  DisplayObserver() = default;
  DisplayObserver(const DisplayObserver&) = delete;
  DisplayObserver& operator=(const DisplayObserver&) = delete;
  DisplayObserver(DisplayObserver&&) = delete;
  DisplayObserver& operator=(DisplayObserver&&) = delete;
  virtual ~DisplayObserver() = default;
  virtual void PointerAdded(wl_pointer* pointer) = 0;
  virtual void PointerRemoved(wl_pointer* pointer) = 0;
  virtual void OutputsChanged() = 0;  // one came, went, or has a new scale or mode
};

class Display {
 public:
  // The compositor WAYLAND_DISPLAY names, with every global the window needs;
  // else null and the one line to end with.
  static std::unique_ptr<Display> Open(std::string& error);
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  Display(Display&&) = delete;
  Display& operator=(Display&&) = delete;
  ~Display();

  [[nodiscard]] wl_display* display() const { return display_; }
  [[nodiscard]] int fd() const { return wl_display_get_fd(display_); }
  [[nodiscard]] wl_compositor* compositor() const { return compositor_; }
  [[nodiscard]] wl_shm* shm() const { return shm_; }
  [[nodiscard]] xdg_wm_base* wm_base() const { return wm_base_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

  // The observer hears of the pointer at once if there is one already.
  void Watch(DisplayObserver* observer);

  // Whether the connection has failed (the compositor gone, or a protocol error).
  [[nodiscard]] bool failed() const { return wl_display_get_error(display_) != 0; }
  // Ends the process with the failure's one line, status 1. A core dump would
  // say nothing useful, and with the compositor gone there is nothing to clean.
  [[noreturn]] void Lost() const;

  // What the registry and the seat and outputs say; public for their listeners.
  void Global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void GlobalRemoved(std::uint32_t name);
  void Capabilities(std::uint32_t capabilities);
  void OutputDone() const;

 private:
  explicit Display(wl_display* display) : display_(display) {}
  [[nodiscard]] std::string Missing() const;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seat_name_ = 0;
  wl_pointer* pointer_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  DisplayObserver* observer_ = nullptr;
};

// The line for a connection that failed: the compositor gone, or the protocol
// error it ended it with.
std::string FailureLine(wl_display* display);

}  // namespace host::wayland
