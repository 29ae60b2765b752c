// The window services over the real window: its size and colour, and circles
// drawn pixel by pixel with the host's own rasteriser, which GDI's Ellipse would
// not match (it draws nothing at radius 0 and its pixels vary between versions).
#include <algorithm>
#include <climits>

#include "host/common/panels.h"
#include "host/win32/app.h"
#include "host/win32/runs.h"

namespace host::win32 {
namespace {

Status LastErrorStatus() {
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<Status>(HRESULT_FROM_WIN32(error)) : kStatusFailed;
}

Status ReadSize(HWND hwnd, double twips_per_pixel, bool width, Single& out) {
  RECT outer{};
  if (!GetWindowRect(hwnd, &outer)) return LastErrorStatus();
  const LONG pixels = width ? outer.right - outer.left : outer.bottom - outer.top;
  out = static_cast<Single>(pixels * twips_per_pixel);
  return kStatusOk;
}

constexpr COLORREF SwapRedBlue(Colour colour) {
  return ((colour & 0xFFU) << 16U) | (colour & 0xFF00U) | ((colour >> 16U) & 0xFFU);
}

// One region of all the runs, built in one call rather than combined run by run.
HRGN RegionOf(const std::vector<PixelRect>& runs) {
  std::vector<BYTE> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(runs.size());
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const PixelRect& run = runs[i];
    rects[i] = RECT{run.x, run.y, run.x + run.width, run.y + run.height};
    bounds = RECT{std::min(bounds.left, rects[i].left), std::min(bounds.top, rects[i].top),
                  std::max(bounds.right, rects[i].right), std::max(bounds.bottom, rects[i].bottom)};
  }
  data->rdh.rcBound = bounds;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

}  // namespace

COLORREF ToColorRef(Colour colour) {
  if (IsSystemColour(colour)) return GetSysColor(SystemColourIndex(colour));
  return colour & 0x00FFFFFFU;  // &H00BBGGRR is a COLORREF already
}

std::vector<std::uint32_t> ToDibBits(const Image& picture) {
  std::vector<std::uint32_t> bits(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), bits.begin(), [](Colour c) { return SwapRedBlue(c); });
  return bits;
}

std::wstring Widen(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The surface model follows the client area (WM_SIZE), so a circle needs no
// query of the window for its clip.
Clip App::DrawingClip() const {
  if (!surface_) return Clip{0, 0, cutouts_};
  return Clip{surface_->width(), surface_->height(), cutouts_};
}

Status FormWindow::ReadWidth(Single& out) { return ReadSize(app_.form(), app_.twips_per_pixel(), true, out); }

Status FormWindow::ReadHeight(Single& out) { return ReadSize(app_.form(), app_.twips_per_pixel(), false, out); }

Status FormWindow::ReadBackColor(Colour& out) {
  out = app_.description().form.back_color;
  return kStatusOk;
}

Status FormWindow::DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single /*start*/,
                              Single /*end*/, Single /*aspect*/) {
  SurfaceModel* surface = app_.surface();
  if (surface == nullptr) return kStatusFailed;
  const COLORREF ref = ToColorRef(CirclePen(flags, colour, app_.description().form.fore_color));
  RasteriseCircle(x, y, radius, app_.twips_per_pixel(), app_.DrawingClip(),
                  [&](int px, int py) { surface->Set(px, py, ref); });
  return kStatusOk;
}

void PaintChanges(HDC dc, std::span<const ColourChange> changes) {
  for (const ColourChange& change : changes) {
    const HRGN region = RegionOf(RowRuns(change.points));
    const HBRUSH brush = CreateSolidBrush(change.colour);
    if (region != nullptr && brush != nullptr) FillRgn(dc, region, brush);
    if (brush != nullptr) DeleteObject(brush);
    if (region != nullptr) DeleteObject(region);
  }
}

}  // namespace host::win32
