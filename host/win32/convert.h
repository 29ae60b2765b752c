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

// A colour the session has resolved (&H00BBGGRR, no system colour left) as a COLORREF.
constexpr COLORREF ToColorRef(Colour resolved) { return resolved & 0x00FFFFFFU; }

// Pixels (&H00BBGGRR) as the rows of a top-down 32-bit DIB, blue in the low byte.
std::vector<std::uint32_t> ToDibBits(std::span<const Colour> pixels);

// Text for the user from UTF-8, and back for a console.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace host::win32
