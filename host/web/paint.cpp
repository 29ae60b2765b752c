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

EM_JS(void, page_console_error, (const char* line), { console.error(UTF8ToString(line)); });

namespace host::web {
namespace {

constexpr double kNanosPerMilli = 1e6;

}  // namespace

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
// pixels between them included as they are shown, drawn straight from what the
// surface shows.
void Page::Flush() {
  const int width = viewport_.width;
  for (const int cell : touched_) {
    PixelRect& dirty = dirty_[static_cast<std::size_t>(cell)];
    const int tile = TileOf(dirty.x, dirty.y, width, kTileSide);
    const PixelRect& place = tiles_[static_cast<std::size_t>(tile)];
    page_put_surface(tile, place.x, place.y, dirty.x, dirty.y, dirty.width, dirty.height);
    dirty = {};
  }
  touched_.clear();
}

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
