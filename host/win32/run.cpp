#include <cstdlib>

#include "host/win32/app.h"

namespace host {

// This backend is the platform's: the program's start runs here.
void Start(const Project& project) {
  win32::App app(project);
  std::exit(app.Run());
}

}  // namespace host
