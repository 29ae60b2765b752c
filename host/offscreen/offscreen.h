// The in-memory host: a backend like the others over a plain pixel buffer, so
// that the program runs on the shared session's rules. A surface of any pixel
// size and twips per pixel, a fake clock that the session's timer follows,
// scripted focus, clicks, repaints, resizes and closes, a record of every host
// operation, and failures injected into any of them. The tests, the benchmarks
// and the preview recorder run on it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/common/raster.h"
#include "host/common/session.h"
#include "host/common/timer.h"
#include "host/host.h"

namespace host::offscreen {

// Every host operation a routine can call.
enum class Call { Width, Height, BackColor, Circle, Reseed, Draw };

struct Record {
  Call call = Call::Width;
  std::int32_t flags = 0;  // Circle's flag word
  Single x = 0;
  Single y = 0;
  Single radius = 0;
  Colour colour = 0;  // Circle's colour argument as passed
  Single value = 0;   // what a read or a draw returned
  Status status = kStatusOk;

  friend bool operator==(const Record&, const Record&) = default;
};

struct Config {
  int width = 1920;  // pixels
  int height = 1080;
  double twips_per_pixel = 15.0;
  Colour menu_text_colour = 0;  // system colour 7 in this host's colour scheme
  bool record = true;           // keep a record of every operation
};

struct State;

class OffscreenHost {
 public:
  // The generator defaults to the clock-seeded one the program runs on. The host
  // keeps its own copy of the project.
  OffscreenHost(const Project& project, Config config, std::unique_ptr<Random> random = nullptr);
  OffscreenHost(const OffscreenHost&) = delete;
  OffscreenHost& operator=(const OffscreenHost&) = delete;
  OffscreenHost(OffscreenHost&&) = delete;
  OffscreenHost& operator=(OffscreenHost&&) = delete;
  ~OffscreenHost();

  // Creates the window object (its timer runs from now), shows the window and so
  // delivers Activate.
  void Start();
  // Moves the clock on, delivering the Timer event if a deadline falls within;
  // deadlines passed together coalesce into one tick. Before the first Activate
  // no tick is delivered.
  void Advance(Nanos duration);
  // Delivers n ticks, moving the clock to each deadline in turn.
  void RunTicks(int n);

  // A left or right click at a pixel of the screen: the window's Click outside the
  // panels, nothing on a panel.
  void Click(int px, int py);
  // The same with a given button: a press and a release at the pixel.
  void Click(Button button, int px, int py);
  // The focus coming back from another window of the same program.
  void Activate();
  // The window closed by the system.
  void Close();
  // The host repaints an area: BackColor on the surface, the panels their images.
  void Repaint(PixelRect area);
  // The screen, and with it the maximized window, changes size.
  void Resize(int width, int height);

  // After `successes` more successful calls of a window operation, the next one
  // fails with status; later calls succeed again.
  void FailAfter(Call call, int successes, Status status = kStatusFailed);

  [[nodiscard]] bool running() const;
  [[nodiscard]] int exit_status() const;                // once stopped
  [[nodiscard]] const std::string& error_line() const;  // the run-time error's line, if any
  [[nodiscard]] Nanos now() const;
  [[nodiscard]] std::int64_t ticks() const;  // Timer events delivered

  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  [[nodiscard]] double twips_per_pixel() const;
  [[nodiscard]] Colour Pixel(int x, int y) const;
  [[nodiscard]] std::span<const Colour> pixels() const;     // row by row
  [[nodiscard]] std::span<const PixelRect> panels() const;  // in creation order

  [[nodiscard]] const std::vector<Record>& records() const;
  void ClearRecords();

  // The window object, once started.
  [[nodiscard]] Form& form();
  [[nodiscard]] Window& window();

 private:
  std::unique_ptr<State> state_;
};

}  // namespace host::offscreen
