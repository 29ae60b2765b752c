// The program's start on Linux: the backend chosen once, before any window
// exists, and the process handed to it for good.
#include <cstdio>
#include <cstdlib>

#include "host/linux/backend.h"
#include "host/x11/run.h"
#ifdef ROSEFALL_WAYLAND
#include "host/wayland/run.h"
#endif

namespace host {

void Start(const Project& project) {
#ifdef ROSEFALL_WAYLAND
  constexpr bool kWaylandBuilt = true;
#else
  constexpr bool kWaylandBuilt = false;
#endif
  const linux_start::BackendPlan plan =
      linux_start::ChooseBackend(std::getenv("ROSEFALL_BACKEND"), std::getenv("WAYLAND_DISPLAY"), kWaylandBuilt);
  if (!plan.error.empty()) {
    std::fprintf(stderr, "%s\n", plan.error.c_str());
    std::exit(1);
  }
#ifdef ROSEFALL_WAYLAND
  if (plan.try_wayland) {
    std::string error;
    if (std::unique_ptr<wayland::Display> display = wayland::Display::Open(error))
      wayland::Start(project, std::move(display));
    if (!plan.fall_back) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
#endif
  x11::Start(project);
}

}  // namespace host
