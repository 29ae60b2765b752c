/*
 * Checks how ChooseBackend turns an override name, a WAYLAND_DISPLAY value and a flag for a
 * built-in Wayland backend into a BackendPlan. One test compares whole plans for inputs that can
 * be honoured, the other the error line for overrides that cannot. Each input is passed as an
 * argument, so the environment of the test run plays no part.
 */
#include <gtest/gtest.h>

#include "host/linux/backend.h"

namespace {

using host::linux_start::BackendPlan;
using host::linux_start::ChooseBackend;

constexpr BackendPlan kX11{.try_wayland = false, .fall_back = true, .error = {}};
constexpr BackendPlan kWaylandThenX11{.try_wayland = true, .fall_back = true, .error = {}};
constexpr BackendPlan kWaylandOnly{.try_wayland = true, .fall_back = false, .error = {}};

TEST(ChooseBackend, WaylandWhereTheSessionNamesACompositorAndTheOverrideDecides) {
  struct Case {
    const char* what;
    const char* override_name;
    const char* wayland_display;
    bool built;
    BackendPlan plan;
  };
  // A null pointer stands for a variable that is not set and "" for one set to nothing; the table
  // expects the same plan from both, for the override and for the display.
  const Case cases[] = {
      {"an X11 session", nullptr, nullptr, true, kX11},
      {"a Wayland session: the compositor first, X11 if it cannot be reached", nullptr, "wayland-0", true,
       kWaylandThenX11},
      {"an empty WAYLAND_DISPLAY names nothing", nullptr, "", true, kX11},
      {"a build without the backend runs on X11 anywhere", nullptr, "wayland-0", false, kX11},
      {"X11 asked for on a Wayland session", "x11", "wayland-0", true, kX11},
      {"Wayland asked for: no falling back", "wayland", "wayland-0", true, kWaylandOnly},
      {"Wayland asked for with no WAYLAND_DISPLAY: the library's default socket", "wayland", nullptr, true,
       kWaylandOnly},
      {"an empty override is no override", "", "wayland-1", true, kWaylandThenX11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseBackend(c.override_name, c.wayland_display, c.built), c.plan) << c.what;
  }
}

TEST(ChooseBackend, AnOverrideThatCannotBeHonouredEndsWithOneLine) {
  struct Case {
    const char* override_name;
    bool built;
    const char* line;
  };
  // Matching is case-sensitive: "X11" is refused here, while "x11" is accepted in the test above.
  const Case cases[] = {
      {"wayland", false, "rosefall: ROSEFALL_BACKEND=wayland, but this build has no Wayland backend"},
      {"X11", true, "rosefall: ROSEFALL_BACKEND must be x11 or wayland, not \"X11\""},
      {"auto", true, "rosefall: ROSEFALL_BACKEND must be x11 or wayland, not \"auto\""},
  };
  for (const Case& c : cases) {
    // The display is held at "wayland-0", so a refusal can come only from the override and the
    // build flag.
    const BackendPlan plan = ChooseBackend(c.override_name, "wayland-0", c.built);
    EXPECT_EQ(plan.error, c.line) << c.override_name;
    EXPECT_EQ(plan.error.find('\n'), std::string::npos);
  }
}

}  // namespace
