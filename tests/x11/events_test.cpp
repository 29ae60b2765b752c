#include <gtest/gtest.h>

#include <vector>

#include "host/x11/events.h"

namespace {

using host::x11::ActivationLatch;
using host::x11::ButtonEvent;
using host::x11::ClickTracker;
using host::x11::PlatformEvent;
using host::x11::Size;
using Kind = PlatformEvent::Kind;

constexpr Size kMonitor{1280, 800};
constexpr Size kSmaller{640, 480};

PlatformEvent Map() { return {Kind::Map, {}}; }
PlatformEvent Unmap() { return {Kind::Unmap, {}}; }
PlatformEvent Exposed() { return {Kind::Exposed, {}}; }
PlatformEvent Configure(Size size) { return {Kind::Configure, size}; }
PlatformEvent Bounds(Size size) { return {Kind::Bounds, size}; }

TEST(ActivationLatch, DeliversOnceWhenFirstShownAtTheMonitorsSize) {
  struct Case {
    const char* what;
    Size created;
    std::vector<PlatformEvent> events;
    std::vector<int> delivered_at;  // indices of the events that deliver Activate
  };
  const Case cases[] = {
      {"mapped at full size", kMonitor, {Map(), Exposed(), Configure(kMonitor)}, {0}},
      {"a window manager's configure before the map does not count", kMonitor, {Configure(kMonitor), Map()}, {1}},
      {"mapped smaller, then made full screen", kSmaller, {Map(), Exposed(), Configure(kMonitor), Exposed()}, {2}},
      {"exposed first: only a viewable window is exposed", kMonitor, {Exposed(), Map()}, {0}},
      {"never at full size: never", kSmaller, {Map(), Exposed(), Configure(kSmaller)}, {}},
      {"unmapped before reaching full size", kSmaller, {Map(), Unmap(), Configure(kMonitor), Map()}, {3}},
      {"hidden and shown again later: nothing more", kMonitor, {Map(), Unmap(), Map(), Exposed()}, {0}},
      {"resized away and back: nothing more",
       kMonitor,
       {Map(), Configure(kSmaller), Configure(kMonitor), Exposed()},
       {0}},
      {"the monitor changed before the window followed", kMonitor, {Bounds(kSmaller), Map(), Configure(kSmaller)}, {2}},
  };
  for (const Case& c : cases) {
    ActivationLatch latch(c.created, kMonitor);
    std::vector<int> delivered;
    for (int i = 0; i < static_cast<int>(c.events.size()); ++i) {
      if (latch.On(c.events[static_cast<std::size_t>(i)])) delivered.push_back(i);
    }
    EXPECT_EQ(delivered, c.delivered_at) << c.what;
  }
}

ButtonEvent Press(unsigned button, int x = 500, int y = 100) { return {true, button, x, y}; }
ButtonEvent Release(unsigned button, int x = 500, int y = 100) { return {false, button, x, y}; }

TEST(ClickTracker, LeftOrRightPressedAndReleasedOnTheSurfaceClicks) {
  const std::vector<host::PixelRect> panels{{216, 432, 297, 129}, {32, 368, 177, 209}};
  struct Case {
    const char* what;
    std::vector<ButtonEvent> events;
    std::vector<int> clicks_at;
  };
  const Case cases[] = {
      {"left", {Press(1), Release(1)}, {1}},
      {"right", {Press(3), Release(3)}, {1}},
      {"middle", {Press(2), Release(2)}, {}},
      {"the wheel", {Press(4), Release(4), Press(5), Release(5), Press(6), Release(6), Press(7), Release(7)}, {}},
      {"a release alone", {Release(1)}, {}},
      {"pressed with one button, released with another", {Press(1), Release(3)}, {}},
      {"the other button's release in between", {Press(1), Press(3), Release(3), Release(1)}, {3}},
      {"a double click counts from its first click", {Press(1), Release(1), Press(1), Release(1)}, {1, 3}},
      {"released over a panel", {Press(1), Release(1, 100, 400)}, {}},
      {"released off the window", {Press(1), Release(1, 1400, 100)}, {}},
      {"pressed over a panel", {Press(1, 300, 500), Release(1)}, {}},
      {"just outside a panel's right edge", {Press(1, 209, 400), Release(1, 209, 400)}, {1}},
      {"a panel's last column", {Press(1, 208, 400), Release(1, 208, 400)}, {}},
  };
  for (const Case& c : cases) {
    ClickTracker tracker;
    std::vector<int> clicks;
    for (int i = 0; i < static_cast<int>(c.events.size()); ++i) {
      if (tracker.On(c.events[static_cast<std::size_t>(i)], kMonitor, panels)) clicks.push_back(i);
    }
    EXPECT_EQ(clicks, c.clicks_at) << c.what;
  }
}

}  // namespace
