#include <gtest/gtest.h>

#include <optional>

#include "host/x11/resources.h"

namespace {

TEST(XftDpi, IsReadFromTheResourceString) {
  struct Case {
    const char* resources;
    std::optional<double> dpi;
    double twips_per_pixel;
  };
  const Case cases[] = {
      {"Xft.dpi:\t120\n", 120.0, 12.0},
      {"Xft.antialias:\t1\nXft.dpi:\t96\nXft.hinting:\t1\n", 96.0, 15.0},
      {"Xft.dpi: 105.6\n", 105.6, 1440.0 / 106.0},  // fractional: rounded first
      {"Xft.dpi: 144 \n", 144.0, 10.0},
      {"*dpi: 192\n", 192.0, 7.5},  // Xft matches it too
      {"Xcursor.size: 24\n", std::nullopt, 15.0},
      {"", std::nullopt, 15.0},
      {nullptr, std::nullopt, 15.0},  // the server has no resources at all
      {"Xft.dpi: large\n", std::nullopt, 15.0},
      {"Xft.dpi: 120dpi\n", std::nullopt, 15.0},
      {"Xft.dpi: 0\n", std::nullopt, 15.0},
      {"Xft.dpi: -96\n", std::nullopt, 15.0},
      {"Xft.dpi: 960\n", 960.0, 1.5},            // the finest a display could mean
      {"Xft.dpi: 10000\n", std::nullopt, 15.0},  // no display: taken as no setting
      {"Xft.dpi: 1e9\n", std::nullopt, 15.0},
  };
  for (const Case& c : cases) {
    const char* shown = c.resources != nullptr ? c.resources : "(none)";
    const std::optional<double> dpi = host::x11::DpiFromResources(c.resources);
    EXPECT_EQ(dpi.has_value(), c.dpi.has_value()) << shown;
    if (dpi && c.dpi) {
      EXPECT_DOUBLE_EQ(*dpi, *c.dpi) << shown;
    }
    EXPECT_DOUBLE_EQ(host::x11::TwipsPerPixelFromResources(c.resources), c.twips_per_pixel) << shown;
  }
}

TEST(ToPixel, PlacesEachChannelInTheVisualsMask) {
  struct Case {
    host::Colour colour;
    host::x11::PixelFormat format;
    unsigned long pixel;
  };
  const host::x11::PixelFormat rgb888{};
  const host::x11::PixelFormat bgr888{0x0000FF, 0x00FF00, 0xFF0000};
  const host::x11::PixelFormat rgb565{0xF800, 0x07E0, 0x001F};
  const host::x11::PixelFormat rgb555{0x7C00, 0x03E0, 0x001F};
  const host::x11::PixelFormat rgb101010{0x3FF00000, 0x000FFC00, 0x000003FF};
  const Case cases[] = {
      {0x000000, rgb888, 0x000000},      {0xFFFFFF, rgb888, 0xFFFFFF},
      {0x0000FF, rgb888, 0xFF0000},  // &H00BBGGRR: red is the low byte
      {0xFF0000, rgb888, 0x0000FF},      {0x123456, rgb888, 0x563412},
      {0x123456, bgr888, 0x123456},      {0xFFFFFF, rgb565, 0xFFFF},
      {0x0000FF, rgb565, 0xF800},        {0x00FF00, rgb565, 0x07E0},
      {0xFFFFFF, rgb555, 0x7FFF},        {0x808080, rgb555, 0x4210},
      {0xFFFFFF, rgb101010, 0x3FFFFFFF},  // white stays white at depth 30
      {0x0000FF, rgb101010, 0x3FF00000}, {0x000080, rgb101010, 0x20200000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::x11::ToPixel(c.colour, c.format), c.pixel) << std::hex << c.colour;
  }
}

TEST(SystemColour, HasNoSchemeOnX) {
  EXPECT_EQ(host::x11::SystemColour(7), 0x000000U);  // menu text
  EXPECT_EQ(host::x11::SystemColour(6), 0x000000U);  // the window frame
}

}  // namespace
