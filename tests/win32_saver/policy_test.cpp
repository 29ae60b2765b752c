// The saver's window plans and the pointer's tolerance: a full-screen run ends on
// a real move of the mouse, never on the jitter of one left alone.
#include "host/win32_saver/policy.h"

#include <gtest/gtest.h>

#include "host/win32/windows.h"

namespace host::win32_saver {
namespace {

TEST(SaverPolicyTest, TheFullScreenIsATopmostPopupThatEndsOnInputAndThePreviewAChildThatTakesNone) {
  const WindowPlan screen = FullScreenPlan();
  EXPECT_EQ(screen.style & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME), static_cast<std::uint32_t>(WS_POPUP));
  EXPECT_NE(screen.ex_style & WS_EX_TOPMOST, 0U);
  EXPECT_NE(screen.ex_style & WS_EX_TOOLWINDOW, 0U) << "a taskbar button would show under the saver";
  EXPECT_TRUE(screen.hide_pointer);
  EXPECT_TRUE(screen.ends_on_input);

  const WindowPlan preview = PreviewPlan();
  EXPECT_EQ(preview.style & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME), static_cast<std::uint32_t>(WS_CHILD));
  EXPECT_EQ(preview.ex_style & WS_EX_TOPMOST, 0U);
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
