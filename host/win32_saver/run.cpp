// The saver's start: the command line read, then a settings box, a refusal, a
// message about a bad argument, or the scene run full screen or in a preview
// until it ends, on the backend's window, session and loop.
#include "host/win32/windows.h"

// After windows.h, which it needs first.
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/win32/paint.h"
#include "host/win32/run.h"
#include "host/win32/window.h"
#include "host/win32_saver/arguments.h"
#include "host/win32_saver/events.h"
#include "host/win32_saver/policy.h"
#include "host/win32_saver/saver.h"

namespace host::win32_saver {
namespace {

constexpr wchar_t kCaption[] = L"rosefall";
constexpr wchar_t kNoSettings[] =
    L"The rosefall screen saver has no settings: it always shows the rose, the dedication and the falling drops.";

// Where the pointer is as the full screen comes up; the first move tells it
// when Windows will not.
PointerWatch StartingPointer(const WindowPlan& plan) {
  POINT at{};
  if (plan.ends_on_input && GetCursorPos(&at)) return {at.x, at.y};
  return {};
}

int RunSaver(const Project& project, const WindowPlan& plan, HWND parent) {
  return win32::RunScene(project, plan.form, parent, "rosefall.scr",
                         [&plan](Session& session, win32::NativeWindows& windows) {
                           return std::make_unique<Events>(session, windows, plan, StartingPointer(plan));
                         });
}

std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; list != nullptr && i < count; ++i) arguments.emplace_back(list[i]);
  if (list != nullptr) LocalFree(list);
  return arguments;
}

HWND ToHwnd(std::uint64_t number) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number)); }

}  // namespace

int Run(const Project& project, const SaverCommand& command) {
  switch (command.mode) {
    case SaverMode::Settings: {
      const HWND owner = ToHwnd(command.window);
      MessageBoxW(IsWindow(owner) ? owner : nullptr, kNoSettings, kCaption, MB_OK | MB_ICONINFORMATION);
      return 0;
    }
    case SaverMode::Password:
      return 1;
    case SaverMode::Invalid:
      win32::TellUser(nullptr, command.problem);
      return 1;
    case SaverMode::Screen:
      return RunSaver(project, FullScreenPlan(win32::VirtualScreen()), nullptr);
    case SaverMode::Preview:
      break;
  }
  const HWND parent = ToHwnd(command.window);
  if (!IsWindow(parent)) {
    win32::TellUser(
        nullptr, L"rosefall.scr: there is no window " + std::to_wstring(command.window) + L" to draw the preview in");
    return 1;
  }
  return RunSaver(project, PreviewPlan(win32::ClientAreaOf(parent)), parent);
}

void Start(const Project& project) {
  const std::vector<std::wstring> arguments = Arguments();
  const std::vector<std::wstring_view> views(arguments.begin(), arguments.end());
  std::exit(Run(project, ParseSaverArguments(views)));
}

}  // namespace host::win32_saver
