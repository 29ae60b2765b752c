// The table of window-system backends, one per platform, from which Start picks.
#pragma once

#include <span>
#include <string_view>

#include "host/host.h"

namespace host {

struct Backend {
  std::string_view name;
  // Runs the project until it ends; returns the process's exit status.
  int (*run)(const Project& project);
};

std::span<const Backend> Backends();

}  // namespace host
