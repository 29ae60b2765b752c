/*
 * Carries the session's output to Windows: colour changes go to the window through a device
 * context borrowed for each batch, and failure lines go to stderr as UTF-8 and to a message box as
 * UTF-16.
 */
#include "host/win32_saver/paint.h"

#include <cstdio>
#include <string>

#include "host/win32/convert.h"
#include "host/win32/region.h"

namespace host::win32_saver {
namespace {

constexpr wchar_t kCaption[] = L"rosefall";

std::string Narrow(std::wstring_view text) {
  const int length = static_cast<int>(text.size());
  // The first call only measures. The length is explicit because a view need not end in a null, so
  // the size counts no terminator either: a lone "é" gives 2. Empty or failed input gives an empty
  // string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

}  // namespace

void TellUser(HWND owner, std::wstring_view line) {
  std::fprintf(stderr, "%s\n", Narrow(line).c_str());
  std::fflush(stderr);
  // Comes after stderr because the box blocks until it is dismissed.
  MessageBoxW(owner, std::wstring(line).c_str(), kCaption, MB_OK | MB_ICONERROR);
}

void SaverSink::Paint(std::span<const ColourChange> changes) {
  if (changes.empty()) return;
  const HDC dc = GetDC(window_.hwnd());
  if (dc == nullptr) return;
  win32::PaintChanges(dc, changes);
  ReleaseDC(window_.hwnd(), dc);
}

void SaverSink::Report(std::string_view line) {
  const HWND owner = IsWindow(window_.hwnd()) ? window_.hwnd() : nullptr;
  TellUser(owner, win32::Widen(line));
}

Colour SaverSink::SystemColour(int index) { return GetSysColor(index); }

}  // namespace host::win32_saver
