// Conversions between the host's values and what Windows takes: colours, DIB
// rows and text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/win32/windows.h"

namespace host::win32 {

// Resolves a colour of the description (system colours by their index) to a COLORREF.
COLORREF ToColorRef(Colour colour);

// Pixels (&H00BBGGRR) as the rows of a top-down 32-bit DIB, blue in the low byte.
std::vector<std::uint32_t> ToDibBits(std::span<const Colour> pixels);

// Text for the user from UTF-8.
std::wstring Widen(std::string_view text);

}  // namespace host::win32
