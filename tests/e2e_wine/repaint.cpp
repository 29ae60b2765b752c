// Invalidates the visible window titled Form1 and its children from outside, as
// the system does when something uncovers it, then waits for the program to have
// painted it: Wine keeps a window's pixels when it is uncovered, so covering it
// with another window would not ask for a repaint.
// Exit status: 0 painted, 1 no such window, 2 not painted in time.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

#include <cstdio>

namespace {

constexpr wchar_t kCaption[] = L"Form1";
constexpr DWORD kDeadlineMs = 5000;
constexpr DWORD kPollMs = 10;

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM found) {
  wchar_t caption[16] = {};
  GetWindowTextW(hwnd, caption, 16);
  if (IsWindowVisible(hwnd) && lstrcmpW(caption, kCaption) == 0) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main() {
  HWND window = nullptr;
  EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) {
    std::puts("no visible window titled Form1");
    return 1;
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  for (DWORD waited = 0; waited < kDeadlineMs; waited += kPollMs) {
    if (!GetUpdateRect(window, nullptr, FALSE)) return 0;
    Sleep(kPollMs);
  }
  std::puts("the window was not painted");
  return 2;
}
