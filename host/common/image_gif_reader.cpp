// GIF decoding through the project's own reader, where the platform has no giflib.
#include "host/common/gif_reader.h"
#include "host/common/image.h"

namespace host {

bool DecodeGif(std::span<const unsigned char> file, Image& out, std::string& error) {
  return ReadGif(file, out, error);
}

}  // namespace host
