// The program's life, the same on every platform. A backend owns the platform's
// window and its event loop; it translates what its window system says into the
// calls below and gives the session a small sink to paint, read the clock and
// report through. Every rule about when a routine runs lives here:
//
// - one routine at a time, each to its end, and none after the program has ended;
// - Timer1 runs from its creation, but no Timer event is delivered before the
//   first Activate;
// - Activate comes once when the window is first shown, at whatever size it was
//   given (or first receives the focus, whichever the platform reports first), and again
//   only when the focus comes back from another window of this program;
// - a click is the press and the release of the same button, left or right, both
//   over the surface outside the panels;
// - a routine's drawing goes into the surface model, and at its end the net
//   change, and only that, goes to the backend to paint.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/image.h"
#include "host/common/raster.h"
#include "host/common/surface_model.h"
#include "host/common/timer.h"
#include "host/description.h"
#include "host/host.h"

namespace host {

// What the session asks of the backend.
class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  Sink(Sink&&) = delete;
  Sink& operator=(Sink&&) = delete;
  virtual ~Sink() = default;

  // Paints the net change of a routine on the window: each colour's pixels.
  virtual void Paint(std::span<const ColourChange> changes) = 0;
  // The monotonic clock, in nanoseconds.
  [[nodiscard]] virtual Nanos Now() = 0;
  // Tells the user the one line a failure ends the program with.
  virtual void Report(std::string_view line) = 0;
  // A system colour by its index, as the platform's colour scheme has it.
  [[nodiscard]] virtual Colour SystemColour(int index) = 0;
  // Whether the window can still take an operation: negative when the window
  // system has taken it away, so that the routine meets the run-time error.
  [[nodiscard]] virtual Status Check(Operation /*operation*/) { return kStatusOk; }
};

// One picture panel as the window shows it: its place in pixels, and its face,
// the picture 1:1 from the top-left corner on the panel's BackColor.
struct Panel {
  const PanelSettings* settings = nullptr;
  PixelRect place;
  Colour back_color = 0;  // resolved
  Image picture;

  // The panel's whole face, row by row, place.width x place.height.
  [[nodiscard]] std::vector<Colour> Face() const;
};

// Which window the focus came from, as far as the platform can tell.
enum class FocusFrom { ThisProgram, Elsewhere };

enum class Button { Left, Right, Other };

class Session;

// The window services the routines call: the window's size and colour, and
// circles drawn into the surface model, cut at the surface's edges and around
// the panels.
class Surface final : public Window {
 public:
  explicit Surface(Session& session) : session_(session) {}

  // Public here, so that a host wrapping these services (to record or fail
  // them) reaches them without going through the status check twice.
  Status ReadWidth(Single& out) override;
  Status ReadHeight(Single& out) override;
  Status ReadBackColor(Colour& out) override;
  Status DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start, Single end,
                    Single aspect) override;

 private:
  Session& session_;
};

// Where the window is shown: its surface in pixels and the twips in a pixel.
struct Geometry {
  int width = 0;
  int height = 0;
  double twips_per_pixel = 15.0;
};

class Session {
 public:
  // Builds the panels from the description; the window object does not exist yet.
  Session(const Project& project, Sink& sink, Geometry geometry);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  Session(Session&&) = delete;
  Session& operator=(Session&&) = delete;
  ~Session();

  // Creates the window object with these services (the session's own surface
  // unless a host wraps it); from now on Timer1 runs.
  void Create(Random& random, Window* window = nullptr);

  // What the window system says. Each may run a routine; after it, running()
  // tells whether the program goes on.
  void Shown();  // the window is first shown, at whatever size it has
  void FocusArrived(FocusFrom from);
  void ButtonPressed(Button button, int x, int y);
  void ButtonReleased(Button button, int x, int y);
  void ButtonsLost();  // the window stopped receiving the buttons (a capture taken away)
  void ClockReached(Nanos now);
  void Exposed(PixelRect area);  // the window system filled the area with BackColor again
  void Resized(int width, int height);
  void ScaleChanged(double twips_per_pixel);  // the panels move to their new places
  void Closed();                              // by the system: ends the program, status 0

  // When the backend must next call ClockReached; none while no Timer event can
  // be delivered (before the first Activate, after the end).
  [[nodiscard]] std::optional<Nanos> NextDeadline() const;

  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] int exit_status() const { return exit_status_; }
  [[nodiscard]] const std::string& error_line() const { return error_line_; }
  [[nodiscard]] std::int64_t ticks() const { return ticks_; }
  // Deadlines of the timer that a stall folded into a later tick.
  [[nodiscard]] std::int64_t coalesced_ticks() const { return timer_ ? timer_->coalesced() : 0; }

  [[nodiscard]] const WindowDescription& description() const { return *project_.window; }
  [[nodiscard]] const Geometry& geometry() const { return geometry_; }
  [[nodiscard]] const std::vector<Panel>& panels() const { return panels_; }
  [[nodiscard]] std::span<const PixelRect> cutouts() const { return cutouts_; }
  [[nodiscard]] Clip clip() const { return {geometry_.width, geometry_.height, cutouts_}; }
  [[nodiscard]] Colour Resolve(Colour colour) const;
  [[nodiscard]] Colour back_color() const { return Resolve(description().form.back_color); }

  [[nodiscard]] Surface& surface() { return surface_; }
  [[nodiscard]] SurfaceModel& model() { return model_; }
  [[nodiscard]] Form& form() { return *form_; }
  [[nodiscard]] Sink& sink() { return sink_; }

 private:
  enum class Event { Activate, Click, Timer };
  void Activate();
  void Deliver(Event event);
  void End(int exit_status, std::string line);
  void PlacePanels();

  Project project_;  // a copy: it is two pointers, and a caller may pass a temporary
  Sink& sink_;
  Geometry geometry_;
  std::vector<Panel> panels_;
  std::vector<PixelRect> cutouts_;
  SurfaceModel model_;
  Surface surface_{*this};
  std::unique_ptr<Form> form_;
  std::optional<TickSchedule> timer_;
  bool activated_ = false;
  Button held_ = Button::Other;  // the button whose press started a click; Other for none
  bool running_ = false;
  bool delivering_ = false;
  int exit_status_ = 0;
  std::string error_line_;
  std::int64_t ticks_ = 0;
};

}  // namespace host
