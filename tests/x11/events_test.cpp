#include <gtest/gtest.h>

#include <vector>

#include "host/x11/events.h"

namespace {

using host::x11::ActivationLatch;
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

TEST(ButtonFor, LeftAndRightAreTheCoreButtonsOneAndThree) {
  using host::Button;
  struct Case {
    unsigned button;
    Button expected;
  };
  const Case cases[] = {
      {1, Button::Left},  {3, Button::Right}, {2, Button::Other},  // the middle button makes no click
      {4, Button::Other}, {5, Button::Other}, {6, Button::Other}, {7, Button::Other},  // the wheel
      {8, Button::Other}, {0, Button::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(host::x11::ButtonFor(c.button), c.expected) << c.button;
}

}  // namespace
