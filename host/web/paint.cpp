// The page's side of the session: each routine's net change painted into the
// tiles it touched, the clock and the one line of a failure.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/common/panels.h"
#include "host/web/policy.h"
#include "host/web/web.h"

// A mark the page's timeline carries from the first frame that shows a drop.
EM_JS(void, page_mark_first_frame, (), { performance.mark('rosefall-first-frame'); });

// The runs of one colour, each a rectangle one pixel high, filled as one path
// per tile: the canvas takes one drawing call for each tile and colour.
EM_JS(void, page_fill_runs, (std::uint32_t fill, const std::int32_t* runs, int count), {
  const style = 'rgb(' + (fill & 255) + ',' + ((fill >> 8) & 255) + ',' + ((fill >> 16) & 255) + ')';
  const tiles = Module['page'].lists[0];
  let context = null;
  let tile = -1;
  for (let i = 0; i < count; ++i) {
    const at = (runs >> 2) + 4 * i;
    if (HEAP32[at] != tile) {
      if (context) context.fill();
      tile = HEAP32[at];
      context = tiles[tile].context;
      context.fillStyle = style;
      context.beginPath();
    }
    context.rect(HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3], 1);
  }
  if (context) context.fill();
});

EM_JS(void, page_console_error, (const char* line), { console.error(UTF8ToString(line)); });

namespace host::web {
namespace {

constexpr double kNanosPerMilli = 1e6;

}  // namespace

#ifndef ROSEFALL_WEB_PAINT_RUNS

namespace {

// The rectangle grown to take in pixel (x, y); an empty one becomes that pixel.
void Include(PixelRect& rect, int x, int y) {
  if (rect.width == 0) {
    rect = {x, y, 1, 1};
    return;
  }
  const int x1 = std::max(rect.x + rect.width, x + 1);
  const int y1 = std::max(rect.y + rect.height, y + 1);
  rect.x = std::min(rect.x, x);
  rect.y = std::min(rect.y, y);
  rect.width = x1 - rect.x;
  rect.height = y1 - rect.y;
}

}  // namespace

void Page::Paint(std::span<const ColourChange> changes) {
  const int width = viewport_.width;
  for (const ColourChange& change : changes) {
    const std::uint32_t bytes = CanvasBytes(change.colour);
    for (const PixelPoint& p : change.points) {
      shown_[PixelIndex(p.x, p.y, width)] = bytes;
      const int cell = TileOf(p.x, p.y, width, kCellSide);
      PixelRect& dirty = dirty_[static_cast<std::size_t>(cell)];
      if (dirty.width == 0) touched_.push_back(cell);
      Include(dirty, p.x, p.y);
    }
  }
  Flush();
}

// One putImageData per touched cell: the rectangle around its changes, the
// pixels between them included as they are shown.
void Page::Flush() {
  const int width = viewport_.width;
  for (const int cell : touched_) {
    PixelRect& dirty = dirty_[static_cast<std::size_t>(cell)];
    const int tile = TileOf(dirty.x, dirty.y, width, kTileSide);
    const PixelRect& place = tiles_[static_cast<std::size_t>(tile)];
    block_.resize(static_cast<std::size_t>(dirty.width) * static_cast<std::size_t>(dirty.height));
    for (int row = 0; row < dirty.height; ++row) {
      const auto from = shown_.begin() + static_cast<std::ptrdiff_t>(PixelIndex(dirty.x, dirty.y + row, width));
      std::copy(from, from + dirty.width, block_.begin() + static_cast<std::ptrdiff_t>(row) * dirty.width);
    }
    page_put(kTileList, tile, dirty.x - place.x, dirty.y - place.y, dirty.width, dirty.height, block_.data());
    dirty = {};
  }
  touched_.clear();
}

#else

// The variant that paints each colour's runs of pixels as canvas rectangles.
void Page::Paint(std::span<const ColourChange> changes) {
  const int width = viewport_.width;
  for (const ColourChange& change : changes) {
    runs_.clear();
    int last_x = -2;
    int last_y = -1;
    int last_tile = -1;
    for (const PixelPoint& p : change.points) {
      const int tile = TileOf(p.x, p.y, width, kTileSide);
      if (p.y == last_y && p.x == last_x + 1 && tile == last_tile) {
        ++runs_.back();
      } else {
        const PixelRect& place = tiles_[static_cast<std::size_t>(tile)];
        runs_.insert(runs_.end(), {tile, p.x - place.x, p.y - place.y, 1});
      }
      last_x = p.x;
      last_y = p.y;
      last_tile = tile;
    }
    page_fill_runs(CanvasBytes(change.colour), runs_.data(), static_cast<int>(runs_.size() / 4));
  }
}

void Page::Flush() {}

#endif

void PageSink::Paint(std::span<const ColourChange> changes) {
  page_.Paint(changes);
  if (!painted_ && !changes.empty()) {
    painted_ = true;
    page_mark_first_frame();
  }
}

Nanos PageSink::Now() { return std::llround(emscripten_get_now() * kNanosPerMilli); }

void PageSink::Report(std::string_view line) {
  const std::string text(line);
  page_console_error(text.c_str());
  Page::ShowLine(line);
}

Colour PageSink::SystemColour(int index) { return web::SystemColour(index); }

}  // namespace host::web
