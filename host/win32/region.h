// Painting a routine's net change with GDI: each colour's pixels as one region,
// filled in one request.
#pragma once

#include <span>

#include "host/common/surface_model.h"
#include "host/win32/windows.h"

namespace host::win32 {

// Paints each colour's pixels (a COLORREF each) with one region fill.
void PaintChanges(HDC dc, std::span<const ColourChange> changes);

}  // namespace host::win32
