// The browser backend: the program in a web page. The surface is a canvas (or
// a grid of them) over the whole viewport, in device pixels; each panel is a
// canvas of its own above it, drawn once. The session runs the program's
// life; this backend builds the page, paints each routine's net change, turns
// the page's events into session calls and keeps one browser timer set for the
// next tick.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/common/raster.h"
#include "host/common/session.h"
#include "host/random.h"

// Draws w x h canvas bytes at (x, y) of the canvas `index` of a list (window.cpp).
extern "C" void page_put(int list, int index, int x, int y, int w, int h, const std::uint32_t* bytes);
// Draws the rectangle (x, y, w, h) of what the surface shows on the tile
// `index`, whose top left corner is at (tile_x, tile_y) of the surface.
extern "C" void page_put_surface(int index, int tile_x, int tile_y, int x, int y, int w, int h);

namespace host::web {

// The page's canvases, in two lists on the page's side.
enum : int { kTileList = 0, kPanelList = 1 };

// The page's size in device pixels, and the device pixel ratio it holds for.
struct Viewport {
  int width = 0;
  int height = 0;
  double ratio = 1.0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The page's canvases (window.cpp builds them, paint.cpp draws on them). It
// keeps what the surface shows, so that a changed area is sent whole.
class Page {
 public:
  // A tile's side in device pixels: each tile is a canvas of its own. One
  // canvas takes the whole surface: in Chromium's software compositing every
  // canvas changed in a frame costs more than the pixels it adds, and grids of
  // 128- to 512-pixel canvases measured dearer than one over the viewport
  // (bench/web/bench.py).
  static constexpr int kTileSide = 1 << 16;
  // The side of the cells a tile's changes are gathered by: each cell with a
  // change is sent as the rectangle around its changes, one putImageData each.
  // Smaller cells send fewer unchanged pixels, larger ones make fewer calls.
  static constexpr int kCellSide = 64;
  static_assert(kTileSide % kCellSide == 0);

  Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  Page(Page&&) = delete;
  Page& operator=(Page&&) = delete;
  // Removes everything it put on the page.
  ~Page();

  // The viewport as the browser reports it now.
  [[nodiscard]] static Viewport Measure();

  // The surface's tiles at the viewport's size, all BackColor, and the panels
  // at their places, their faces drawn.
  void Build(const Session& session, Viewport viewport);
  // The tiles anew at the session's size, all BackColor again; the panels anew
  // at their places when the ratio changed.
  void Follow(const Session& session, Viewport viewport);
  // Paints the net change of a routine: each cell that holds a changed pixel
  // is sent as the rectangle around its changes.
  void Paint(std::span<const ColourChange> changes);
  // Leaves the page black and empty but for the line.
  static void ShowLine(std::string_view line);

 private:
  void BuildTiles(const Session& session);
  void BuildPanels(const Session& session);
  void Flush();

  Viewport viewport_;
  std::uint32_t back_ = 0;            // BackColor as canvas bytes
  std::vector<PixelRect> tiles_;      // the surface's tiles, row by row
  std::vector<std::uint32_t> shown_;  // what the surface shows, row by row, canvas bytes
  std::vector<PixelRect> dirty_;      // per cell, the bounds of this routine's changes
  std::vector<int> touched_;          // the cells with a non-empty dirty rectangle
};

// What the session asks of the page (paint.cpp).
class PageSink final : public Sink {
 public:
  explicit PageSink(Page& page) : page_(page) {}
  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override;
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override;

 private:
  Page& page_;
  bool painted_ = false;  // whether a change has been painted yet
};

// The program in the page: its session, the page's events it listens to and
// the browser timer set for the next deadline. It lives until the program ends,
// then takes everything of its own off the page (run.cpp, events.cpp).
class App {
 public:
  explicit App(const Project& project);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  App(App&&) = delete;
  App& operator=(App&&) = delete;
  ~App();

  // Creates the window object, listens to the page and, when the page is
  // visible, shows the window.
  void Run();
  [[nodiscard]] bool ended() const { return !session_.running(); }

  // The page's events, translated into session calls (events.cpp).
  void Button(bool press, int dom_button, long client_x, long client_y);
  void ViewportChanged();
  void VisibilityChanged(bool visible);
  void TimerFired();

 private:
  void Listen();
  void StopListening();
  void Schedule();
  void CancelTimer();
  void AfterCall();
  void ShowIfVisible(bool visible);

  Page page_;
  PageSink sink_{page_};
  Viewport viewport_;
  Session session_;
  ClockRandom random_;
  long timer_ = 0;  // the browser timer set, 0 for none
  bool listening_ = false;
};

}  // namespace host::web
