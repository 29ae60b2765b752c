/*
 * Checks the pure decisions behind the Wayland window: the policy taken from a form's settings,
 * the logical size and scale worked out from configures and outputs, and the mapping of buttons
 * and colours. Each test passes plain values to a function and compares the result, so no
 * compositor is needed. Zero sizes, zero scales and empty output lists are covered next to the
 * ordinary values.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "host/wayland/events.h"
#include "host/wayland/paint.h"
#include "host/wayland/policy.h"
#include "scene/description.h"

namespace {

using host::wayland::LogicalSizeFor;
using host::wayland::Size;
using host::wayland::ToplevelPolicy;

TEST(WaylandPolicy, TheProgramsWindowIsFullScreenAndTitledWithItsCaption) {
  const ToplevelPolicy policy = host::wayland::ToplevelPolicyFor(scene::Form1Description().form);
  EXPECT_EQ(policy.title, "Form1");
  EXPECT_TRUE(policy.fullscreen);
  // An inch is 1440 twips, so a pixel is 1440 / 96 = 15 twips: 4680 / 15 = 312 and 3195 / 15 =
  // 213.
  EXPECT_EQ(policy.restored, (Size{312, 213}));  // 4680 x 3195 twips at 96 logical pixels an inch
  // Only the window state differs in this copy, so the lost full screen must come from that field.
  host::FormSettings restored = scene::Form1Description().form;
  restored.window_state = host::WindowState::Normal;
  EXPECT_FALSE(host::wayland::ToplevelPolicyFor(restored).fullscreen);
}

TEST(WaylandPolicy, AnOutputsScaleGivesTheTwipsInABufferPixel) {
  // The value is 15 twips divided by the scale, and a scale of 0 counts as 1 instead of dividing
  // by zero.
  const std::vector<std::pair<int, double>> cases{{1, 15.0}, {2, 7.5}, {3, 5.0}, {0, 15.0}};
  for (const auto& [scale, twips] : cases)
    EXPECT_DOUBLE_EQ(host::wayland::TwipsPerPixelForScale(scale), twips) << scale;
}

TEST(WaylandPolicy, AConfigureOfZeroLeavesTheSizeToTheWindow) {
  const ToplevelPolicy fullscreen{.title = "Form1", .fullscreen = true, .restored = {312, 213}};
  const ToplevelPolicy restored{.title = "Form1", .fullscreen = false, .restored = {312, 213}};
  const Size output{1920, 1080};
  struct Case {
    const char* what;
    Size configured;
    // Held by reference, so the two policies above must outlive the table.
    const ToplevelPolicy& policy;
    Size output;
    Size expected;
  };
  const Case cases[] = {
      {"the compositor's size holds", {1280, 720}, fullscreen, output, {1280, 720}},
      {"sway's first configure: full screen takes the output's size at once", {0, 0}, fullscreen, output, output},
      {"no output known yet: the restored size", {0, 0}, fullscreen, {0, 0}, {312, 213}},
      {"a restored window takes its own size", {0, 0}, restored, output, {312, 213}},
      {"one side left to the window", {800, 0}, fullscreen, output, {800, 1080}},
  };
  // Each side is settled on its own: {800, 0} keeps the width of 800 and takes only the height,
  // 1080, from the output.
  for (const Case& c : cases) EXPECT_EQ(LogicalSizeFor(c.configured, c.policy, c.output), c.expected) << c.what;
}

TEST(WaylandPolicy, AnOutputsLogicalSizeIsItsModeOverItsScale) {
  EXPECT_EQ(host::wayland::OutputLogicalSize({3840, 2160}, 2), (Size{1920, 1080}));
  EXPECT_EQ(host::wayland::OutputLogicalSize({1920, 1080}, 1), (Size{1920, 1080}));
  // A scale of 0 leaves the mode undivided, as a scale of 1 does.
  EXPECT_EQ(host::wayland::OutputLogicalSize({1920, 1080}, 0), (Size{1920, 1080}));
}

TEST(WaylandPolicy, TheScaleIsTheLargestOfTheOutputsTheWindowIsOn) {
  using host::wayland::ScaleFor;
  EXPECT_EQ(ScaleFor({}, {}), 1) << "no output at all";
  EXPECT_EQ(ScaleFor({}, {1, 2}), 2) << "on none yet: sharp on any";
  EXPECT_EQ(ScaleFor({1}, {1, 2}), 1) << "on the scale-1 one only";
  // The output of scale 3 is known but the window is not on it, so it does not count.
  EXPECT_EQ(ScaleFor({2, 1}, {1, 2, 3}), 2) << "across two";
}

TEST(WaylandEvents, OnlyTheLeftAndRightButtonsCanClick) {
  EXPECT_EQ(host::wayland::ButtonFor(BTN_LEFT), host::Button::Left);
  EXPECT_EQ(host::wayland::ButtonFor(BTN_RIGHT), host::Button::Right);
  EXPECT_EQ(host::wayland::ButtonFor(BTN_MIDDLE), host::Button::Other);
  EXPECT_EQ(host::wayland::ButtonFor(BTN_SIDE), host::Button::Other);
}

TEST(WaylandPaint, ColoursBecomeXrgbPixels) {
  EXPECT_EQ(host::wayland::ToXrgb(0x0000FF), 0xFF0000U);  // &H000000FF is red
  EXPECT_EQ(host::wayland::ToXrgb(0x00FF00), 0x00FF00U);
  EXPECT_EQ(host::wayland::ToXrgb(0xFF0000), 0x0000FFU);
  // Three different bytes show the whole swap: red 0x56 moves from the low byte to the high one,
  // blue 0x12 goes the other way, and green 0x34 stays in the middle.
  EXPECT_EQ(host::wayland::ToXrgb(0x123456), 0x563412U);
}

}  // namespace
