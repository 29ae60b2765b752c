#include <gtest/gtest.h>

#include <string>

#include "host/x11/policy.h"
#include "scene/description.h"

namespace {

using host::BorderStyle;
using host::FormSettings;
using host::PixelRect;
using host::StartUpPosition;
using host::WindowState;
using host::x11::NetState;
using host::x11::SizeHints;
using host::x11::WindowPolicyFor;

constexpr PixelRect kMonitor{100, 50, 1920, 1080};  // a second monitor's origin is not the root's
constexpr double kTwipsPerPixel = 15.0;
constexpr long kNoDecorations = 0;
constexpr long kFixedFrame = host::x11::kMotifDecorBorder | host::x11::kMotifDecorTitle | host::x11::kMotifDecorMenu |
                             host::x11::kMotifDecorMinimize;

// The real window's settings, with one or two changed in each case.
FormSettings Form1(void (*change)(FormSettings&)) {
  FormSettings form = scene::Form1Description().form;
  if (change != nullptr) change(form);
  return form;
}

TEST(WindowPolicy, FollowsTheFormsSettings) {
  struct Case {
    const char* what;
    FormSettings form;
    NetState state;
    long decorations;
    PixelRect geometry;
    SizeHints hints;
  };
  // The restored place of the real window: 4680 x 3195 twips at 15 to the pixel.
  constexpr PixelRect kRestored{kMonitor.x, kMonitor.y, 312, 213};
  const Case cases[] = {
      {"the real window: full screen, off the taskbar and pager, no decorations, over the monitor",
       Form1(nullptr),
       {.fullscreen = true, .skip_taskbar = true, .skip_pager = true},
       kNoDecorations,
       kMonitor,
       {.program_position = true, .fixed_size = false}},
      {"shown in the taskbar: in the taskbar and the pager",
       Form1([](FormSettings& f) { f.show_in_taskbar = true; }),
       {.fullscreen = true, .skip_taskbar = false, .skip_pager = false},
       kNoDecorations,
       kMonitor,
       {.program_position = true, .fixed_size = false}},
      {"a sizable border: every decoration",
       Form1([](FormSettings& f) { f.border_style = BorderStyle::Sizable; }),
       {.fullscreen = true, .skip_taskbar = true, .skip_pager = true},
       host::x11::kMotifDecorAll,
       kMonitor,
       {.program_position = true, .fixed_size = false}},
      {"a fixed single border: a frame and a caption bar",
       Form1([](FormSettings& f) { f.border_style = BorderStyle::FixedSingle; }),
       {.fullscreen = true, .skip_taskbar = true, .skip_pager = true},
       kFixedFrame,
       kMonitor,
       {.program_position = true, .fixed_size = false}},
      {"normal: not full screen, at the restored size, placed by the window manager, of fixed size",
       Form1([](FormSettings& f) { f.window_state = WindowState::Normal; }),
       {.fullscreen = false, .skip_taskbar = true, .skip_pager = true},
       kNoDecorations,
       kRestored,
       {.program_position = false, .fixed_size = true}},
      {"normal and sizable: resizable",
       Form1([](FormSettings& f) {
         f.window_state = WindowState::Normal;
         f.border_style = BorderStyle::Sizable;
       }),
       {.fullscreen = false, .skip_taskbar = true, .skip_pager = true},
       host::x11::kMotifDecorAll,
       kRestored,
       {.program_position = false, .fixed_size = false}},
      {"normal at a manual place: the restored place from the monitor's corner, the program's own",
       Form1([](FormSettings& f) {
         f.window_state = WindowState::Normal;
         f.start_up_position = StartUpPosition::Manual;
         f.restored = {.left = 1500, .top = 750, .width = 3000, .height = 1500};
       }),
       {.fullscreen = false, .skip_taskbar = true, .skip_pager = true},
       kNoDecorations,
       {kMonitor.x + 100, kMonitor.y + 50, 200, 100},
       {.program_position = true, .fixed_size = true}},
      {"normal, centred on the screen: placed by the window manager",
       Form1([](FormSettings& f) {
         f.window_state = WindowState::Normal;
         f.start_up_position = StartUpPosition::CenterScreen;
       }),
       {.fullscreen = false, .skip_taskbar = true, .skip_pager = true},
       kNoDecorations,
       kRestored,
       {.program_position = false, .fixed_size = true}},
      {"minimized is no full screen either",
       Form1([](FormSettings& f) { f.window_state = WindowState::Minimized; }),
       {.fullscreen = false, .skip_taskbar = true, .skip_pager = true},
       kNoDecorations,
       kRestored,
       {.program_position = false, .fixed_size = true}},
  };
  for (const Case& c : cases) {
    const host::x11::WindowPolicy policy = WindowPolicyFor(c.form, kMonitor, kTwipsPerPixel);
    EXPECT_EQ(policy.state, c.state) << c.what;
    EXPECT_EQ(policy.decorations, c.decorations) << c.what;
    EXPECT_EQ(policy.geometry, c.geometry) << c.what;
    EXPECT_EQ(policy.hints, c.hints) << c.what;
  }
}

TEST(WindowPolicy, CaptionAndBackgroundAreTheForms) {
  FormSettings form = Form1(nullptr);
  EXPECT_EQ(WindowPolicyFor(form, kMonitor, kTwipsPerPixel).caption, "Form1");
  EXPECT_EQ(WindowPolicyFor(form, kMonitor, kTwipsPerPixel).background, 0x000000U);
  form.caption = "Rain";
  form.back_color = 0x00336699;
  EXPECT_EQ(WindowPolicyFor(form, kMonitor, kTwipsPerPixel).caption, "Rain");
  EXPECT_EQ(WindowPolicyFor(form, kMonitor, kTwipsPerPixel).background, 0x00336699U);
}

TEST(WindowPolicy, TheRestoredSizeFollowsTheScale) {
  const FormSettings form = Form1([](FormSettings& f) { f.window_state = WindowState::Normal; });
  EXPECT_EQ(WindowPolicyFor(form, kMonitor, 12.0).geometry, (PixelRect{kMonitor.x, kMonitor.y, 390, 266}));
}

TEST(PanelPolicy, ABorderIsDrawnInsideThePanelsPlace) {
  struct Case {
    BorderStyle border;
    host::x11::PanelPolicy expected;
  };
  constexpr PixelRect kPlace{32, 368, 177, 209};
  const Case cases[] = {
      {BorderStyle::None, {kPlace, 0}},
      {BorderStyle::FixedSingle, {{32, 368, 175, 207}, 1}},
  };
  for (const Case& c : cases) {
    host::PanelSettings panel = scene::Form1Description().panels[1];
    panel.border_style = c.border;
    EXPECT_EQ(host::x11::PanelPolicyFor(panel, kPlace), c.expected) << static_cast<int>(c.border);
  }
}

}  // namespace
