// The page's canvases: the surface as one canvas (or a grid of tiles) over the
// viewport and each panel above it, each laid out in CSS pixels that are its
// device pixels divided by the ratio, so that each canvas pixel is one device
// pixel.
#include <emscripten.h>

#include <string>

#include "host/common/panels.h"
#include "host/web/policy.h"
#include "host/web/web.h"

// The page's own state lives on the module instance, not in the global scope:
// two lists of canvases, the surface's tiles and the panels, each with its
// drawing context. The surface covers the viewport; the tab takes the window's
// caption.
EM_JS(void, page_create, (const char* caption), {
  const page = {lists : [ [], [] ]};
  document.title = UTF8ToString(caption);
  page.surface = document.createElement('div');
  page.surface.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;overflow:hidden';
  // One layer for each list, the panels' above the tiles' whenever either is built.
  page.layers = [ document.createElement('div'), document.createElement('div') ];
  page.surface.append(page.layers[0], page.layers[1]);
  document.body.appendChild(page.surface);
  // The secondary button clicks the surface; the browser's menu would cover it.
  page.menu = function(e) { e.preventDefault(); };
  window.addEventListener('contextmenu', page.menu);
  Module['page'] = page;
});

EM_JS(void, page_remove, (), {
  const page = Module['page'];
  if (!page) return;
  window.removeEventListener('contextmenu', page.menu);
  if (page.observer) page.observer.disconnect();
  page.surface.remove();
  delete Module['page'];
});

EM_JS(double, page_ratio, (), { return window.devicePixelRatio || 1; });

// The viewport's size in CSS pixels as laid out now, to the fraction (the
// surface covers it), and in device pixels as the browser last reported them
// for the surface (events.cpp), -1 where it has not (yet). A zoom changes the
// former and the ratio but may leave the latter as it was.
EM_JS(double, page_css_width, (), {
  const page = Module['page'];
  return page ? page.surface.getBoundingClientRect().width : window.innerWidth;
});
EM_JS(double, page_css_height, (), {
  const page = Module['page'];
  return page ? page.surface.getBoundingClientRect().height : window.innerHeight;
});
EM_JS(int, page_device_width, (), {
  const seen = Module['page'] && Module['page'].seen;
  return seen ? seen.width : -1;
});
EM_JS(int, page_device_height, (), {
  const seen = Module['page'] && Module['page'].seen;
  return seen ? seen.height : -1;
});

// A canvas of w x h device pixels at (x, y), filled. Its place and size in CSS
// pixels are device pixels divided by the ratio, so that the browser lays each
// canvas pixel on one device pixel and has nothing to resample; where it
// rounds a fraction of a pixel the other way, it repeats a pixel rather than
// blending two (image-rendering). A low-latency canvas (desynchronized) shows
// what is drawn without waiting for the page's next frame: in Chromium its
// frames go straight to the display compositor, so the page's own compositor
// has no work each tick (bench/web/bench.py).
EM_JS(void, page_add_canvas, (int list, int x, int y, int w, int h, double ratio, std::uint32_t fill, int desync), {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  canvas.style.cssText = 'position:absolute;image-rendering:pixelated;left:' + x / ratio + 'px;top:' + y / ratio +
                         'px;width:' + w / ratio + 'px;height:' + h / ratio + 'px';
  const context = canvas.getContext('2d', {alpha : false, desynchronized : desync != 0});
  context.fillStyle = 'rgb(' + (fill & 255) + ',' + ((fill >> 8) & 255) + ',' + ((fill >> 16) & 255) + ')';
  context.fillRect(0, 0, w, h);
  Module['page'].layers[list].appendChild(canvas);
  Module['page'].lists[list].push({canvas : canvas, context : context});
});

EM_JS(void, page_clear_list, (int list), {
  const page = Module['page'];
  for (const entry of page.lists[list]) entry.canvas.remove();
  page.lists[list] = [];
});

EM_JS(void, page_put, (int list, int index, int x, int y, int w, int h, const std::uint32_t* bytes), {
  const data = new Uint8ClampedArray(HEAPU8.buffer, bytes, w * h * 4);
  Module['page'].lists[list][index].context.putImageData(new ImageData(data, w, h), x, y);
});

// What the surface shows, width x height canvas bytes in the program's memory,
// seen by the page as one image that each change is drawn from: a rectangle
// of it goes to a tile with no copy and no new object per rectangle, which at
// a hundred rectangles a tick cost the page's thread a measurable share
// (bench/web/bench.py). The image is made anew only when the program's memory
// has grown, since that leaves the old view empty.
EM_JS(void, page_bind_surface, (const std::uint32_t* bytes, int width, int height),
      { Module['page'].shown = {bytes : bytes, width : width, height : height, image : null}; });

// The rectangle (x, y, w, h) of the surface's image drawn on the tile whose
// top left corner is at (tile_x, tile_y) of the surface.
EM_JS(void, page_put_surface, (int index, int tile_x, int tile_y, int x, int y, int w, int h), {
  const page = Module['page'];
  const shown = page.shown;
  if (!shown.image || shown.image.data.buffer != HEAPU8.buffer) {
    const data = new Uint8ClampedArray(HEAPU8.buffer, shown.bytes, shown.width * shown.height * 4);
    shown.image = new ImageData(data, shown.width, shown.height);
  }
  page.lists[0][index].context.putImageData(shown.image, -tile_x, -tile_y, x, y, w, h);
});

EM_JS(void, page_show_line, (const char* line), {
  const text = document.createElement('p');
  text.textContent = UTF8ToString(line);
  document.body.appendChild(text);
});

namespace host::web {
namespace {

// The surface's canvases are low-latency ones: in Chromium's software
// compositing the page then costs less than with canvases synchronised with
// the page's frames, which wake its compositor too (bench/web/bench.py). Each
// frame copies the whole canvas once and composites the rectangle around all
// of the tick's changes, which drops spread over the viewport make as large as
// the viewport: that is most of what the page costs above the smallest 64 Hz
// animation.
constexpr bool kLowLatency = true;

}  // namespace

Page::~Page() { page_remove(); }

Viewport Page::Measure() {
  const double ratio = page_ratio();
  return {ViewportDevicePixels(page_css_width(), ratio, page_device_width()),
          ViewportDevicePixels(page_css_height(), ratio, page_device_height()), ratio};
}

void Page::Build(const Session& session, Viewport viewport) {
  const std::string caption(session.description().form.caption);
  page_create(caption.c_str());
  viewport_ = viewport;
  back_ = CanvasBytes(session.back_color());
  BuildTiles(session);
  BuildPanels(session);
}

void Page::Follow(const Session& session, Viewport viewport) {
  const bool rescaled = viewport.ratio != viewport_.ratio;
  viewport_ = viewport;
  BuildTiles(session);
  if (rescaled) BuildPanels(session);
}

void Page::BuildTiles(const Session& session) {
  page_clear_list(kTileList);
  const Geometry& geometry = session.geometry();
  tiles_ = Tiles(geometry.width, geometry.height, kTileSide);
  for (const PixelRect& tile : tiles_) {
    page_add_canvas(kTileList, tile.x, tile.y, tile.width, tile.height, viewport_.ratio, back_, kLowLatency ? 1 : 0);
  }
  shown_.assign(static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height), back_);
  page_bind_surface(shown_.data(), geometry.width, geometry.height);
  dirty_.assign(Tiles(geometry.width, geometry.height, kCellSide).size(), PixelRect{});
  touched_.clear();
}

// The panels lie above the surface, drawn once: the rain never reaches them.
void Page::BuildPanels(const Session& session) {
  page_clear_list(kPanelList);
  int index = 0;
  for (const Panel& panel : session.panels()) {
    const PixelRect& place = panel.place;
    if (place.width <= 0 || place.height <= 0) continue;
    std::vector<std::uint32_t> face;
    for (const Colour colour : panel.Face()) face.push_back(CanvasBytes(colour));
    page_add_canvas(kPanelList, place.x, place.y, place.width, place.height, viewport_.ratio,
                    CanvasBytes(panel.back_color), 0);
    page_put(kPanelList, index++, 0, 0, place.width, place.height, face.data());
  }
}

void Page::ShowLine(std::string_view line) {
  page_remove();
  const std::string text(line);
  page_show_line(text.c_str());
}

}  // namespace host::web
