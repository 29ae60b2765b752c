// Does to the visible window titled Form1 from outside what the system does:
//   poke repaint  invalidates it and its children, as when something uncovers it,
//                 then waits for the program to have painted it (Wine keeps a
//                 window's pixels when it is uncovered, so covering it with
//                 another window would not ask for a repaint);
//   poke close    asks it to close, as the taskbar or Alt+F4 would;
//   poke endsession  tells it the session is ending, as logging off does.
// Exit status: 0 done, 1 no such window, 2 not painted in time, 3 bad usage.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

#include <cstdio>
#include <cstring>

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

int Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  for (DWORD waited = 0; waited < kDeadlineMs; waited += kPollMs) {
    if (!GetUpdateRect(window, nullptr, FALSE)) return 0;
    Sleep(kPollMs);
  }
  std::puts("the window was not painted");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool repaint = argc == 2 && std::strcmp(argv[1], "repaint") == 0;
  const bool close = argc == 2 && std::strcmp(argv[1], "close") == 0;
  const bool end_session = argc == 2 && std::strcmp(argv[1], "endsession") == 0;
  if (!repaint && !close && !end_session) {
    std::puts("usage: poke repaint|close|endsession");
    return 3;
  }
  HWND window = nullptr;
  EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&window));
  if (window == nullptr) {
    std::puts("no visible window titled Form1");
    return 1;
  }
  if (close) return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  // The system sends it, and ends the process once the window has answered.
  if (end_session) return PostMessageW(window, WM_ENDSESSION, TRUE, 0) ? 0 : 1;
  return Repaint(window);
}
