// The scene both programs run, on real windows: the window, then its panels'
// windows in the description's order (Picture2, then Picture1), then the window
// object and Timer1; and a window that no longer stands, however it went, ends
// the session with status 0 at the loop's next look.
#include "host/win32/run.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/win32/events.h"
#include "scene/description.h"

namespace {

using host::win32::FormPlan;
using host::win32::NativeWindows;

constexpr wchar_t kParentClass[] = L"RosefallTestParent";
constexpr host::PixelRect kPlace{0, 0, 640, 480};

FormPlan PopupPlan() {
  FormPlan plan;
  plan.style = WS_POPUP | WS_CLIPCHILDREN;
  plan.place = kPlace;
  plan.show_command = SW_SHOWNA;
  return plan;
}

FormPlan ChildPlan() {
  FormPlan plan = PopupPlan();
  plan.style = WS_CHILD | WS_CLIPCHILDREN;
  return plan;
}

// A top-level window for a child plan to go in, as the settings dialog's is.
HWND MakeParent() {
  WNDCLASSW parent{};
  parent.lpfnWndProc = DefWindowProcW;
  parent.hInstance = GetModuleHandleW(nullptr);
  parent.lpszClassName = kParentClass;
  RegisterClassW(&parent);
  return CreateWindowExW(0, kParentClass, L"parent", WS_POPUP, 0, 0, kPlace.width, kPlace.height, nullptr, nullptr,
                         parent.hInstance, nullptr);
}

host::PixelRect PlaceOf(HWND child, HWND parent) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Windows keeps a window's children in the order they were made, the first on
// top and each later one below: the children from the top, by their places.
std::vector<host::PixelRect> ChildrenOf(HWND hwnd) {
  std::vector<host::PixelRect> children;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(PlaceOf(child, hwnd));
  }
  return children;
}

// The window object of this test: what stood on the screen when it was made.
class Witness final : public host::Form {
 public:
  Witness() {
    const HWND form = FindWindowW(L"RosefallForm", nullptr);
    if (form != nullptr) children_at_creation = ChildrenOf(form);
  }
  std::vector<host::PixelRect> children_at_creation;
};

std::unique_ptr<host::Form> CreateWitness(host::Services& /*services*/) { return std::make_unique<Witness>(); }

host::win32::MakeHandler ProgramEvents() {
  return [](host::Session& session, NativeWindows& windows) {
    return std::make_unique<host::win32::Events>(session, windows);
  };
}

TEST(Win32Scene, MakesTheWindowThenPicture2ThenPicture1ThenTheWindowObjectAndTimer1) {
  host::win32::Scene scene({&scene::Form1Description(), &CreateWitness}, PopupPlan(), nullptr, "test", ProgramEvents());
  ASSERT_TRUE(scene.made());
  const std::vector<host::Panel>& panels = scene.session().panels();
  ASSERT_EQ(panels.size(), 2U);
  ASSERT_EQ(panels[0].settings->name, "Picture2");
  const std::vector<host::PixelRect> in_order{panels[0].place, panels[1].place};
  EXPECT_EQ(ChildrenOf(scene.windows().hwnd()), in_order);
  EXPECT_EQ(static_cast<Witness&>(scene.session().form()).children_at_creation, in_order)
      << "the window object came before the panels";
  EXPECT_TRUE(scene.session().NextDeadline() == std::nullopt) << "no tick before the first Activate";
}

struct Ending {
  std::string name;
  bool child = false;  // the window is a child of a parent, which goes
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class Win32WindowGone : public testing::TestWithParam<Ending> {};

// Destroyed from outside the window's messages, as the system or a settings
// dialog closing would.
TEST_P(Win32WindowGone, EndsTheSessionWithStatus0) {
  const HWND parent = GetParam().child ? MakeParent() : nullptr;
  host::win32::Scene scene(scene::RosefallProject(), GetParam().child ? ChildPlan() : PopupPlan(), parent, "test",
                           ProgramEvents());
  ASSERT_TRUE(scene.made());
  ASSERT_TRUE(scene.session().running());
  DestroyWindow(parent != nullptr ? parent : scene.windows().hwnd());
  EXPECT_EQ(scene.Run(), 0);
  EXPECT_FALSE(scene.session().running());
  EXPECT_EQ(scene.session().error_line(), "");
}

INSTANTIATE_TEST_SUITE_P(Win32, Win32WindowGone,
                         testing::Values(Ending{"TheWindowDestroyed", false}, Ending{"ItsParentDestroyed", true}),
                         [](const testing::TestParamInfo<Ending>& test) { return test.param.name; });

}  // namespace
