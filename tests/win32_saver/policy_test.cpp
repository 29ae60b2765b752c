// The saver's window plans and the pointer's tolerance: a full-screen run ends on
// a real move of the mouse, never on the jitter of one left alone.
#include "host/win32_saver/policy.h"

#include <gtest/gtest.h>

#include "host/win32/windows.h"

namespace host::win32_saver {
namespace {

// The full screen covers every monitor, above everything, with no taskbar button
// (through the hidden owner: a tool window would not get the focus under every
// window manager), and takes the keyboard; the preview fills its parent.
TEST(SaverPolicyTest, TheFullScreenIsATopmostPopupThatEndsOnInputAndThePreviewAChildThatTakesNone) {
  constexpr PixelRect kScreen{-1280, 0, 3200, 1024};
  const WindowPlan screen = FullScreenPlan(kScreen);
  EXPECT_EQ(screen.form.style & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME),
            static_cast<std::uint32_t>(WS_POPUP));
  EXPECT_NE(screen.form.ex_style & WS_EX_TOPMOST, 0U);
  EXPECT_TRUE(screen.form.hidden_owner) << "a taskbar button would show under the saver";
  EXPECT_EQ(screen.form.ex_style & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), 0U);
  EXPECT_EQ(screen.form.cover, win32::Cover::VirtualScreen);
  EXPECT_EQ(screen.form.place, kScreen);
  EXPECT_TRUE(screen.form.takes_foreground);
  EXPECT_FALSE(screen.form.panels_take_clicks) << "a click on a picture must end the run too";
  EXPECT_TRUE(screen.hide_pointer);
  EXPECT_TRUE(screen.ends_on_input);

  constexpr PixelRect kClient{0, 0, 152, 112};
  const WindowPlan preview = PreviewPlan(kClient);
  EXPECT_EQ(preview.form.style & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME),
            static_cast<std::uint32_t>(WS_CHILD));
  EXPECT_EQ(preview.form.ex_style & WS_EX_TOPMOST, 0U);
  EXPECT_FALSE(preview.form.hidden_owner);
  EXPECT_EQ(preview.form.place, kClient);
  EXPECT_EQ(preview.form.show_command, SW_SHOWNA) << "the dialog keeps the focus";
  EXPECT_FALSE(preview.form.takes_foreground);
  EXPECT_FALSE(preview.hide_pointer);
  EXPECT_FALSE(preview.ends_on_input);
}

TEST(SaverPolicyTest, ThePointerEndsTheRunOnlyBeyondTheToleranceAlongEitherAxis) {
  struct Case {
    int dx;
    int dy;
    bool away;
  };
  const Case cases[] = {
      {0, 0, false},
      {1, 0, false},
      {0, -1, false},
      {1, 1, false},
      {kPointerTolerance, -kPointerTolerance, false},
      {kPointerTolerance + 1, 0, true},
      {0, kPointerTolerance + 1, true},
      {-kPointerTolerance - 1, 0, true},
      {0, -kPointerTolerance - 1, true},
      {200, 150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "moved by " << c.dx << "," << c.dy);
    PointerWatch known(500, 400);
    EXPECT_EQ(known.MovedAway(500 + c.dx, 400 + c.dy), c.away);
    // With no start known, the first position seen is the start.
    PointerWatch unknown;
    EXPECT_FALSE(unknown.MovedAway(30, 20));
    EXPECT_EQ(unknown.MovedAway(30 + c.dx, 20 + c.dy), c.away);
  }
}

TEST(SaverPolicyTest, JitterDoesNotMoveTheStart) {
  // Small steps that each stay within the tolerance of the last still add up to
  // a move away from where the pointer began.
  PointerWatch watch(100, 100);
  bool away = false;
  for (int x = 101; x <= 100 + kPointerTolerance + 1 && !away; ++x) away = watch.MovedAway(x, 100);
  EXPECT_TRUE(away);
}

}  // namespace
}  // namespace host::win32_saver
