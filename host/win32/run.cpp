#include "host/win32/app.h"
#include "host/win32/win32.h"

namespace host::win32 {

int Run(const Project& project) {
  App app(project);
  return app.Run();
}

}  // namespace host::win32
