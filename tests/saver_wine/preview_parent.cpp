// A stand-in for the screen-saver settings dialog's little monitor: a window at
// the top-left corner of the screen, filled with blue, 640x480 to begin with.
//   preview_parent          prints the window's number on stdout, for the
//                           saver's "/p" in another process (as the dialog passes it);
//   preview_parent --inside runs the saver's preview in this process, in a
//                           thread of its own, and prints "saver ended N" with its
//                           status once it ends. Wine shows what a window draws
//                           only in its own process's windows, so this is how a
//                           test sees the preview's pixels.
// Then it does what stdin says, a line at a time:
//   size W H   gives its client area that size, as a dialog being resized would;
//   report     prints "child CLASS W H visible|hidden" for its first child, or "no child";
//   destroy    destroys it (also at the end of stdin), as closing the dialog does.
// It ends once its window is gone, with status 0; 1 if it cannot make one.
#include <cstdint>
#include <cstdio>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "host/win32/windows.h"
#include "host/win32_saver/saver.h"
#include "scene/description.h"

namespace {

constexpr wchar_t kClass[] = L"RosefallPreviewParent";
constexpr wchar_t kTitle[] = L"Preview parent";
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;
constexpr UINT kResize = WM_APP;
constexpr UINT kDestroy = WM_APP + 1;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kClassNameSize = 64;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kResize:
      SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(wparam), static_cast<int>(lparam),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
      return 0;
    case kDestroy:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

HWND CreateParent() {
  WNDCLASSW parent{};
  parent.lpfnWndProc = ParentProc;
  parent.hInstance = GetModuleHandleW(nullptr);
  parent.hbrBackground = CreateSolidBrush(kBlue);
  parent.lpszClassName = kClass;
  if (RegisterClassW(&parent) == 0) return nullptr;
  // A popup has no frame, so that its client area is its whole place on the screen.
  return CreateWindowExW(0, kClass, kTitle, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kStartWidth, kStartHeight,
                         nullptr, nullptr, parent.hInstance, nullptr);
}

// The window's own thread: makes it, says which it is, and pumps its messages
// until it is destroyed.
void WindowThread(std::promise<HWND>& made) {
  const HWND hwnd = CreateParent();
  made.set_value(hwnd);
  if (hwnd == nullptr) return;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Report(HWND hwnd) {
  const HWND child = FindWindowExW(hwnd, nullptr, nullptr, nullptr);
  if (child == nullptr) {
    std::puts("no child");
  } else {
    wchar_t name[kClassNameSize] = {};
    GetClassNameW(child, name, kClassNameSize);
    RECT client{};
    GetClientRect(child, &client);
    std::printf("child %ls %ld %ld %s\n", name, client.right, client.bottom,
                IsWindowVisible(child) ? "visible" : "hidden");
  }
  std::fflush(stdout);
}

// Reads the commands off the window's thread, which keeps pumping messages.
void Commands(HWND hwnd) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    int width = 0;
    int height = 0;
    words >> command;
    if (command == "size" && (words >> width >> height)) {
      PostMessageW(hwnd, kResize, static_cast<WPARAM>(width), height);
    } else if (command == "report") {
      Report(hwnd);
    } else if (command == "destroy") {
      break;
    }
  }
  PostMessageW(hwnd, kDestroy, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const bool inside = argc == 2 && std::string_view(argv[1]) == "--inside";
  std::promise<HWND> made;
  std::future<HWND> hwnd_of = made.get_future();
  std::thread window(WindowThread, std::ref(made));
  const HWND hwnd = hwnd_of.get();
  if (hwnd == nullptr) {
    window.join();
    std::puts("cannot create the window");
    return 1;
  }
  std::thread commands(Commands, hwnd);
  if (inside) {
    const host::win32_saver::SaverCommand preview{
        .mode = host::win32_saver::SaverMode::Preview, .window = reinterpret_cast<std::uintptr_t>(hwnd), .problem = {}};
    const int status = host::win32_saver::Run(scene::RosefallProject(), preview);
    std::printf("saver ended %d\n", status);
  } else {
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
  }
  std::fflush(stdout);
  window.join();
  commands.join();
  return 0;
}
