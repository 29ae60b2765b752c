// Does to the visible window titled Form1 from outside what the system does:
//   poke repaint  invalidates it and its children, as when something uncovers it,
//                 and has the program paint them at once (Wine keeps a window's
//                 pixels when it is uncovered, so covering it with another
//                 window would not ask for a repaint). It is done in the
//                 program's thread, which is then held right after it painted
//                 (hold_after_paint.cpp): poke prints "held", and lets it go
//                 on once a line comes on stdin;
//   poke close    asks it to close, as the taskbar or Alt+F4 would;
//   poke endsession  tells it the session is ending, as logging off does.
// Exit status: 0 done, 1 no such window, 2 not painted in time, 3 bad usage.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "hold_events.h"

namespace {

constexpr wchar_t kCaption[] = L"Form1";
constexpr wchar_t kHookLibrary[] = L"hold_after_paint.dll";
constexpr DWORD kDeadlineMs = 5000;

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM found) {
  wchar_t caption[16] = {};
  GetWindowTextW(hwnd, caption, 16);
  if (IsWindowVisible(hwnd) && lstrcmpW(caption, kCaption) == 0) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The hook library lies beside this program.
HMODULE LoadHook() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  wchar_t* slash = wcsrchr(path, L'\\');
  if (length == 0 || slash == nullptr || (slash + 1 - path) + lstrlenW(kHookLibrary) >= MAX_PATH) return nullptr;
  lstrcpyW(slash + 1, kHookLibrary);
  return LoadLibraryW(path);
}

// Sends the request to the hook; returns once the program has let it go, which
// is after it was told to go on.
DWORD WINAPI RequestRepaint(LPVOID window) {
  SendMessageW(static_cast<HWND>(window), WM_NULL, kRepaintRequest, 0);
  return 0;
}

int Repaint(HWND window) {
  const HMODULE hook_library = LoadHook();
  const auto hook = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(hook_library ? GetProcAddress(hook_library, "RepaintAndHold") : nullptr));
  const HANDLE held = CreateEventW(nullptr, TRUE, FALSE, kHeldEvent);
  const HANDLE resume = CreateEventW(nullptr, TRUE, FALSE, kResumeEvent);
  const HHOOK hooked =
      hook ? SetWindowsHookExW(WH_CALLWNDPROC, hook, hook_library, GetWindowThreadProcessId(window, nullptr)) : nullptr;
  if (hooked == nullptr) {
    std::puts("could not hook the program's thread");
    return 2;
  }
  const HANDLE painter = CreateThread(nullptr, 0, RequestRepaint, window, 0, nullptr);
  const bool painted = WaitForSingleObject(held, kDeadlineMs) == WAIT_OBJECT_0;
  if (painted) {
    std::puts("held");
    std::fflush(stdout);
    char line[8];
    std::fgets(line, sizeof line, stdin);
  } else {
    std::puts("the window was not painted");
  }
  SetEvent(resume);
  WaitForSingleObject(painter, kDeadlineMs);
  UnhookWindowsHookEx(hooked);
  return painted ? 0 : 2;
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
