/*
 * Exposes the window system compiled in as a table of at most one entry, and ends the process with
 * the status its run function returns.
 */
#include "host/backends.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#if defined(ROSEFALL_BACKEND_X11)
#include "host/x11/x11.h"
#elif defined(ROSEFALL_BACKEND_WIN32)
#include "host/win32/win32.h"
#endif

namespace host {

std::span<const Backend> Backends() {
#if defined(ROSEFALL_BACKEND_X11)
  // Static, because the returned span points into the array after the call has ended.
  static constexpr std::array kBackends{Backend{"x11", &x11::Run}};
  return kBackends;
#elif defined(ROSEFALL_BACKEND_WIN32)
  static constexpr std::array kBackends{Backend{"win32", &win32::Run}};
  return kBackends;
#else
  return {};
#endif
}

void Start(const Project& project) {
  const std::span<const Backend> backends = Backends();
  if (backends.empty()) {
    std::fputs("rosefall: this build has no window system to run on\n", stderr);
    std::exit(1);
  }
  std::exit(backends.front().run(project));
}

}  // namespace host
