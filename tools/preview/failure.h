// What stops a recording once its arguments are good: a file that cannot be
// written, or a scene that a GIF cannot hold. The message is one line.
#pragma once

#include <stdexcept>

namespace preview {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace preview
