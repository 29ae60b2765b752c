// What the window description means for the Windows window: a changed setting
// changes the window's styles, its owner, its place or how it is shown.
#include "host/win32/policy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scene/description.h"

namespace {

using host::BorderStyle;
using host::FormSettings;
using host::PixelRect;
using host::StartUpPosition;
using host::WindowState;

// A primary monitor away from the origin, so that every place shows whether
// it is measured from the monitor.
constexpr PixelRect kMonitor{100, 50, 1920, 1080};
constexpr double kTwipsPerPixel = 15.0;
// The real description's restored size, 4680 x 3195 twips, in pixels.
constexpr int kRestoredWidth = 312;
constexpr int kRestoredHeight = 213;

struct Case {
  std::string name;
  void (*change)(FormSettings&);  // from the real description's settings
  DWORD has = 0;                  // style bits the window must have
  DWORD lacks = 0;                // and must not
  bool hidden_owner = false;
  bool app_window = false;  // WS_EX_APPWINDOW
  bool covers_monitor = false;
  int show_command = SW_SHOWNORMAL;
  PixelRect place;
};

// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Win32FormPolicy : public testing::TestWithParam<Case> {};

TEST_P(Win32FormPolicy, FollowsTheDescription) {
  const Case& c = GetParam();
  FormSettings form = scene::Form1Description().form;
  c.change(form);
  const host::win32::FormPlan plan = host::win32::PlanForm(form, kMonitor, kTwipsPerPixel);
  EXPECT_EQ(plan.style & c.has, c.has) << std::hex << plan.style;
  EXPECT_EQ(plan.style & c.lacks, 0U) << std::hex << plan.style;
  EXPECT_EQ(plan.style & WS_CLIPCHILDREN, static_cast<DWORD>(WS_CLIPCHILDREN));
  EXPECT_EQ(plan.hidden_owner, c.hidden_owner);
  EXPECT_EQ((plan.ex_style & WS_EX_APPWINDOW) != 0, c.app_window);
  EXPECT_EQ(plan.cover == host::win32::Cover::PrimaryMonitor, c.covers_monitor);
  EXPECT_TRUE(plan.panels_take_clicks);
  EXPECT_EQ(plan.show_command, c.show_command);
  EXPECT_EQ(plan.place, c.place);
}

constexpr DWORD kFrames = WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME;
constexpr PixelRect kDefaultPlace{CW_USEDEFAULT, 0, kRestoredWidth, kRestoredHeight};

INSTANTIATE_TEST_SUITE_P(
    Win32, Win32FormPolicy,
    testing::Values(
        Case{"RealDescriptionCoversTheMonitorWithoutTaskbarButton", [](FormSettings&) {}, WS_POPUP, kFrames, true,
             false, true, SW_SHOW, kMonitor},
        Case{"ShowInTaskbarNeedsNoOwner", [](FormSettings& f) { f.show_in_taskbar = true; }, WS_POPUP, kFrames, false,
             true, true, SW_SHOW, kMonitor},
        Case{"SizableHasCaptionAndThickFrameAndMaximizes",
             [](FormSettings& f) { f.border_style = BorderStyle::Sizable; }, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU,
             WS_POPUP, true, false, false, SW_SHOWMAXIMIZED, kDefaultPlace},
        Case{"FixedSingleHasCaptionButNoThickFrame", [](FormSettings& f) { f.border_style = BorderStyle::FixedSingle; },
             WS_CAPTION | WS_SYSMENU, WS_POPUP | WS_THICKFRAME, true, false, false, SW_SHOWMAXIMIZED, kDefaultPlace},
        Case{"NormalTakesTheRestoredSizeWhereTheSystemChooses",
             [](FormSettings& f) { f.window_state = WindowState::Normal; }, WS_POPUP, kFrames, true, false, false,
             SW_SHOWNORMAL, kDefaultPlace},
        Case{"MinimizedShowsMinimized", [](FormSettings& f) { f.window_state = WindowState::Minimized; }, WS_POPUP,
             kFrames, true, false, false, SW_SHOWMINIMIZED, kDefaultPlace},
        Case{"ManualPlacesOnTheMonitor",
             [](FormSettings& f) {
               f.window_state = WindowState::Normal;
               f.start_up_position = StartUpPosition::Manual;
               f.restored.left = 150;
               f.restored.top = 300;
             },
             WS_POPUP, kFrames, true, false, false, SW_SHOWNORMAL,
             PixelRect{kMonitor.x + 10, kMonitor.y + 20, kRestoredWidth, kRestoredHeight}},
        Case{"CenterScreenCentresOnTheMonitor",
             [](FormSettings& f) {
               f.window_state = WindowState::Normal;
               f.start_up_position = StartUpPosition::CenterScreen;
             },
             WS_POPUP, kFrames, true, false, false, SW_SHOWNORMAL,
             PixelRect{kMonitor.x + (kMonitor.width - kRestoredWidth) / 2,
                       kMonitor.y + (kMonitor.height - kRestoredHeight) / 2, kRestoredWidth, kRestoredHeight}}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

TEST(Win32PanelPolicy, BorderStyleGivesTheBorder) {
  host::PanelSettings panel;
  panel.border_style = BorderStyle::None;
  EXPECT_EQ(host::win32::PanelStyle(panel), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  panel.border_style = BorderStyle::FixedSingle;
  EXPECT_EQ(host::win32::PanelStyle(panel), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER));
}

}  // namespace
