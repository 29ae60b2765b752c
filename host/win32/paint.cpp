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
  if (changes.empty()) return;
  const HDC dc = GetDC(windows_.hwnd());
  if (dc == nullptr) return;
  PaintChanges(dc, changes);
  ReleaseDC(windows_.hwnd(), dc);
}

// The line goes to stderr for a console that started the program, and to a
// message box for everyone else.
void GdiSink::Report(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  MessageBoxW(windows_.hwnd(), Widen(line).c_str(), kErrorCaption, MB_OK | MB_ICONERROR);
}

Colour GdiSink::SystemColour(int index) { return GetSysColor(index); }

// A window the system has destroyed answers no query: the routine meets the
// run-time error with the system's own reason.
Status GdiSink::Check(Operation /*operation*/) {
  RECT outer{};
  if (GetWindowRect(windows_.hwnd(), &outer)) return kStatusOk;
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<Status>(HRESULT_FROM_WIN32(error)) : kStatusFailed;
}

}  // namespace host::win32
