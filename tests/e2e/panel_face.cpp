// The two panels as the program places and colours them, and what a panel shows,
// for the tests to compare the screen with, so that no test keeps a copy of the
// description or of the rules that place and colour the panels:
//
//   rosefall_panel_face table [DPI...]
//       one line a panel a dpi, NAME DPI X Y WIDTH HEIGHT RRGGBB: its place in
//       pixels and its BackColor as this platform shows it, from a session built
//       on the program's project as every backend builds one, on this
//       platform's system colours; with no dpi, at every dpi the tests run at;
//   rosefall_panel_face face GIF WIDTH HEIGHT RRGGBB
//       what a panel of that size and BackColor shows for a picture file, decoded
//       by the host's own decoder, as a binary PPM.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/image.h"
#include "host/common/panels.h"
#include "host/common/session.h"
#include "scene/description.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include "host/web/policy.h"
#else
#include "host/x11/resources.h"
#endif

namespace {

// A screen the panels fit on; its size plays no part in their places.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The session asks a backend only for its system colours before anything is
// shown; nothing is painted, timed or reported here.
class PlatformColours final : public host::Sink {
 public:
  void Paint(std::span<const host::ColourChange> /*changes*/) override {}
  [[nodiscard]] host::Nanos Now() override { return 0; }
  void Report(std::string_view /*line*/) override {}
  [[nodiscard]] host::Colour SystemColour(int index) override {
#if defined(_WIN32)
    return GetSysColor(index);
#elif defined(__EMSCRIPTEN__)
    return host::web::SystemColour(index);
#else
    return host::x11::SystemColour(index);
#endif
  }
};

std::optional<double> Dpi(const char* text) {
  char* end = nullptr;
  const double dpi = std::strtod(text, &end);
  if (end == text || *end != '\0' || dpi < 1.0) return std::nullopt;
  return dpi;
}

// The logical dpis the tests run at: 96 and 120 on a desktop, and the browser's
// device scales 1.25, 1.5, 2 and 3 and Firefox's zoom of 120 % (115 dpi).
constexpr std::array<const char*, 6> kTestDpis = {"96", "115", "120", "144", "192", "288"};

host::Geometry At(double dpi) {
  return {.width = kScreenWidth, .height = kScreenHeight, .twips_per_pixel = host::TwipsPerPixelForDpi(dpi)};
}

int Table(std::span<const char* const> dpis) {
  PlatformColours colours;
  for (const char* const text : dpis) {
    const std::optional<double> dpi = Dpi(text);
    if (!dpi) {
      std::fprintf(stderr, "rosefall_panel_face: not a dpi: %s\n", text);
      return 2;
    }
    const host::Session session(scene::RosefallProject(), colours, At(*dpi));
    for (const host::Panel& panel : session.panels()) {
      const host::Colour c = panel.back_color;
      std::printf("%.*s %s %d %d %d %d %02x%02x%02x\n", static_cast<int>(panel.settings->name.size()),
                  panel.settings->name.data(), text, panel.place.x, panel.place.y, panel.place.width,
                  panel.place.height, c & 0xFFU, (c >> 8U) & 0xFFU, (c >> 16U) & 0xFFU);
    }
  }
  return 0;
}

int Face(const char* gif, const char* width_text, const char* height_text, const char* back_text) {
  std::ifstream in(gif, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  host::Image picture;
  std::string error;
  if (!host::DecodeGif(file, picture, error)) {
    std::fprintf(stderr, "%s: %s\n", gif, error.c_str());
    return 1;
  }
  const int width = std::atoi(width_text);
  const int height = std::atoi(height_text);
  const auto rgb = static_cast<host::Colour>(std::strtoul(back_text, nullptr, 16));
  const host::Colour back = ((rgb >> 16U) & 0xFFU) | (rgb & 0xFF00U) | ((rgb & 0xFFU) << 16U);  // as &H00BBGGRR
  std::printf("P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const host::Colour c = host::PanelPixel(picture, back, x, y);
      std::putchar(static_cast<int>(c & 0xFFU));
      std::putchar(static_cast<int>((c >> 8U) & 0xFFU));
      std::putchar(static_cast<int>((c >> 16U) & 0xFFU));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char* const> args(argv, static_cast<std::size_t>(argc));
  if (args.size() == 2 && std::string_view(args[1]) == "table") return Table(kTestDpis);
  if (args.size() >= 3 && std::string_view(args[1]) == "table") return Table(args.subspan(2));
  if (args.size() == 6 && std::string_view(args[1]) == "face") return Face(args[2], args[3], args[4], args[5]);
  std::fprintf(stderr, "usage: %s table [DPI...] | face GIF WIDTH HEIGHT RRGGBB\n", args[0]);
  return 2;
}
