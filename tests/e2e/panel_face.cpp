// Writes what a panel of the given pixel size shows for a GIF file, decoded by the
// host's own decoder, as a binary PPM on stdout: the end-to-end tests compare the
// screen with it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/image.h"
#include "host/common/panels.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s GIF WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  host::Image picture;
  std::string error;
  if (!host::DecodeGif(file, picture, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  constexpr host::Colour kPanelBack = 0x000000;  // both panels' BackColor on X
  std::printf("P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const host::Colour c = host::PanelPixel(picture, kPanelBack, x, y);
      std::putchar(static_cast<int>(c & 0xFFU));
      std::putchar(static_cast<int>((c >> 8U) & 0xFFU));
      std::putchar(static_cast<int>((c >> 16U) & 0xFFU));
    }
  }
  return 0;
}
