/*
 * Swaps colour channels for DIB pixels and converts text between UTF-8 and UTF-16, calling Windows
 * once to measure and again to fill.
 */
#include "host/win32/convert.h"

#include <algorithm>

namespace host::win32 {
namespace {

constexpr std::uint32_t SwapRedBlue(Colour colour) {
  // The top byte is dropped, so 0xFF112233 becomes 0x00332211.
  return ((colour & 0xFFU) << 16U) | (colour & 0xFF00U) | ((colour >> 16U) & 0xFFU);
}

}  // namespace

std::vector<std::uint32_t> ToDibBits(std::span<const Colour> pixels) {
  std::vector<std::uint32_t> bits(pixels.size());
  std::transform(pixels.begin(), pixels.end(), bits.begin(), [](Colour c) { return SwapRedBlue(c); });
  return bits;
}

std::wstring Widen(std::string_view text) {
  // With an explicit length no terminator is needed or counted; empty text gives size 0 and an
  // empty result.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  const int length = static_cast<int>(text.size());
  // For CP_UTF8 the last two arguments must be null, or the call fails.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace host::win32
