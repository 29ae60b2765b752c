#include "host/win32/paint.h"

#include <cstdio>
#include <string>

#include "host/win32/convert.h"
#include "host/win32/region.h"

namespace host::win32 {
namespace {

constexpr wchar_t kErrorCaption[] = L"rosefall";

}  // namespace

void GdiSink::Paint(std::span<const ColourChange> changes) {
  if (changes.empty() || hwnd_ == nullptr) return;
  const HDC dc = GetDC(hwnd_);
  if (dc == nullptr) return;
  PaintChanges(dc, changes);
  ReleaseDC(hwnd_, dc);
}

void GdiSink::Report(std::string_view line) { TellUser(hwnd_, Widen(line)); }

// The one place the system's colour scheme is read: the session resolves every
// system colour of the description through it.
Colour GdiSink::SystemColour(int index) { return GetSysColor(index); }

void TellUser(HWND owner, std::wstring_view line) {
  std::fprintf(stderr, "%s\n", Narrow(line).c_str());
  std::fflush(stderr);
  MessageBoxW(IsWindow(owner) ? owner : nullptr, std::wstring(line).c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
}

}  // namespace host::win32
