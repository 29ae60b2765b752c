// The saver's start: the command line read, then a settings box, a refusal, a
// message about a bad argument, or the scene run full screen or in a preview
// until it ends.
#include "host/win32/windows.h"

// After windows.h, which it needs first.
#include <shellapi.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "host/random.h"
#include "host/win32/pacer.h"
#include "host/win32_saver/arguments.h"
#include "host/win32_saver/events.h"
#include "host/win32_saver/paint.h"
#include "host/win32_saver/saver.h"
#include "host/win32_saver/window.h"

namespace host::win32_saver {
namespace {

constexpr wchar_t kCaption[] = L"rosefall";
constexpr wchar_t kNoSettings[] =
    L"The rosefall screen saver has no settings: it always shows the rose, the dedication and the falling drops.";

// The session on the saver's window, from creation to the end.
class Saver {
 public:
  Saver(const Project& project, const WindowPlan& plan, const Placement& placement)
      : project_(project),
        window_(plan, placement),
        session_(project, sink_, window_.geometry()),
        events_(session_, window_, StartingPointer(plan)) {}
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;
  Saver(Saver&&) = delete;
  Saver& operator=(Saver&&) = delete;
  // The window goes first: the messages Windows sends it as it is destroyed
  // still find the session and the events they are handed to.
  ~Saver() { window_.Destroy(); }

  int Run() {
    if (!window_.Create(*project_.window, events_)) {
      TellUser(nullptr, L"rosefall.scr: cannot create the window (error " + std::to_wstring(GetLastError()) + L")");
      return 1;
    }
    window_.SetFaces(session_.panels());
    session_.Create(random_);
    window_.Show();
    session_.Shown();
    Loop();
    return session_.exit_status();
  }

 private:
  // Where the pointer is as the full screen comes up; the first move tells it
  // when Windows will not.
  static PointerWatch StartingPointer(const WindowPlan& plan) {
    POINT at{};
    if (plan.ends_on_input && GetCursorPos(&at)) return {at.x, at.y};
    return {};
  }

  // Messages first, then the tick if it is due, then sleep until the next
  // deadline or message.
  void Loop() {
    while (session_.running()) {
      MSG msg;
      while (session_.running() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) session_.Closed();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (!session_.running()) break;
      if (!window_.FollowParent()) {
        session_.Closed();
        break;
      }
      session_.ClockReached(pacer_.Now());
      const std::optional<Nanos> deadline = session_.NextDeadline();
      if (!deadline) {
        win32::Pacer::WaitForMessage();
      } else {
        pacer_.WaitUntil(*deadline);
      }
    }
  }

  Project project_;
  win32::Pacer pacer_;
  SaverWindow window_;
  SaverSink sink_{window_, pacer_};
  Session session_;
  Events events_;
  ClockRandom random_;
};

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
      TellUser(nullptr, command.problem);
      return 1;
    case SaverMode::Screen:
      return Saver(project, FullScreenPlan(), FullScreenPlacement()).Run();
    case SaverMode::Preview:
      break;
  }
  const HWND parent = ToHwnd(command.window);
  if (!IsWindow(parent)) {
    TellUser(nullptr,
             L"rosefall.scr: there is no window " + std::to_wstring(command.window) + L" to draw the preview in");
    return 1;
  }
  return Saver(project, PreviewPlan(), PreviewPlacement(parent)).Run();
}

void Start(const Project& project) {
  const std::vector<std::wstring> arguments = Arguments();
  const std::vector<std::wstring_view> views(arguments.begin(), arguments.end());
  std::exit(Run(project, ParseSaverArguments(views)));
}

}  // namespace host::win32_saver
