// A GIF decoder of the project's own, for the platforms that have no giflib: the
// first frame of a complete file, as the giflib one decodes it.
#pragma once

#include <span>
#include <string>

#include "host/common/image.h"

namespace host {

// Decodes the first frame of a complete GIF file onto its logical screen, black
// where the frame does not reach. On failure returns false and says why.
bool ReadGif(std::span<const unsigned char> file, Image& out, std::string& error);

}  // namespace host
