#include <gtest/gtest.h>

#include <vector>

#include "host/x11/events.h"

namespace {

using host::x11::ActivationLatch;
using host::x11::ShowingEvent;
using Kind = ShowingEvent;

TEST(ActivationLatch, DeliversOnceWhenFirstExposedOrFocusedWhateverTheSize) {
  struct Case {
    const char* what;
    std::vector<ShowingEvent> events;
    std::vector<int> delivered_at;  // indices of the events that deliver Activate
  };
  const Case cases[] = {
      {"mapped, then exposed", {Kind::Map, Kind::Exposed, Kind::Configure}, {1}},
      {"a window manager's configure before the map does not count", {Kind::Configure, Kind::Map}, {}},
      {"mapped at another size and exposed: alive at that size", {Kind::Configure, Kind::Map, Kind::Exposed}, {2}},
      {"exposed first: only a viewable window is exposed", {Kind::Exposed, Kind::Map}, {0}},
      {"focused before it was exposed", {Kind::Map, Kind::Focused, Kind::Exposed}, {1}},
      {"mapped but never exposed (its parent unmapped): never", {Kind::Map, Kind::Configure}, {}},
      {"unmapped before it was seen", {Kind::Map, Kind::Unmap, Kind::Map, Kind::Exposed}, {3}},
      {"hidden and shown again later: nothing more", {Kind::Exposed, Kind::Unmap, Kind::Map, Kind::Exposed}, {0}},
      {"resized and exposed again: nothing more", {Kind::Exposed, Kind::Configure, Kind::Exposed, Kind::Focused}, {0}},
  };
  for (const Case& c : cases) {
    ActivationLatch latch;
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
