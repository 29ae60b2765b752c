// The picture panels on the in-memory host: where they land at 15 and 12 twips a
// pixel, and that each shows its picture 1:1 from its top-left corner with its
// BackColor beyond it, cut off at its edges and at the bottom of the screen.
#include <gtest/gtest.h>

#include "host/common/image.h"
#include "host/offscreen/offscreen.h"
#include "host/random.h"
#include "scene/description.h"

namespace {

using host::offscreen::Config;
using host::offscreen::OffscreenHost;

host::Image Picture(std::size_t panel) {
  host::Image image;
  std::string error;
  const bool decoded = host::DecodeGif(scene::Form1Description().panels[panel].picture, image, error);
  EXPECT_TRUE(decoded) << error;
  return image;
}

struct PanelCase {
  const char* name;
  double twips_per_pixel;
  int screen_width, screen_height;
  host::PixelRect picture2, picture1;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

class PanelPlaces : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelPlaces, EachPanelShowsItsPictureThenItsBackColor) {
  const PanelCase& c = GetParam();
  const host::Project project = scene::RosefallProject();
  constexpr host::Colour kMenuText = 0x00336699;  // a scheme whose menu text is not black
  OffscreenHost screen(project, Config{.width = c.screen_width,
                                       .height = c.screen_height,
                                       .twips_per_pixel = c.twips_per_pixel,
                                       .menu_text_colour = kMenuText});
  screen.Start();
  ASSERT_EQ(screen.panels().size(), 2U);
  EXPECT_EQ(screen.panels()[0], c.picture2);
  EXPECT_EQ(screen.panels()[1], c.picture1);

  const host::Colour back_colours[] = {kMenuText, 0x000000};  // Picture2, Picture1
  for (std::size_t p = 0; p < 2; ++p) {
    const host::Image picture = Picture(p);
    const host::PixelRect place = screen.panels()[p];
    int image_pixels = 0;
    for (int dy = 0; dy < place.height && place.y + dy < c.screen_height; ++dy) {
      for (int dx = 0; dx < place.width; ++dx) {
        const bool on_picture = dx < picture.width && dy < picture.height;
        const host::Colour expected = on_picture ? picture.At(dx, dy) : back_colours[p];
        ASSERT_EQ(screen.Pixel(place.x + dx, place.y + dy), expected) << "panel " << p << " at " << dx << "," << dy;
        image_pixels += on_picture ? 1 : 0;
      }
    }
    EXPECT_GT(image_pixels, 0);
    // Just outside the panel the window's own black shows.
    EXPECT_EQ(screen.Pixel(place.x + place.width, place.y), 0x000000U);
  }
}

INSTANTIATE_TEST_SUITE_P(TwipsPerPixel, PanelPlaces,
                         ::testing::Values(
                             // At 15 the figure's panel (177 x 209) cuts the picture's rows from 209 on.
                             PanelCase{"Fifteen", 15.0, 1920, 1080, {216, 432, 297, 129}, {32, 368, 177, 209}},
                             // At 12 both panels are larger than their pictures.
                             PanelCase{"Twelve", 12.0, 1920, 1080, {270, 540, 371, 161}, {40, 460, 221, 261}},
                             // A screen too short for the panels: what lies below simply does not show.
                             PanelCase{"ShortScreen", 15.0, 800, 500, {216, 432, 297, 129}, {32, 368, 177, 209}}),
                         [](const ::testing::TestParamInfo<PanelCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(PanelPictures, HaveTheirFixedSizes) {
  const host::Image picture2 = Picture(0);
  const host::Image picture1 = Picture(1);
  EXPECT_EQ(picture1.width, 140);
  EXPECT_EQ(picture1.height, 248);
  EXPECT_EQ(picture2.width, 288);
  EXPECT_EQ(picture2.height, 117);
}

}  // namespace
