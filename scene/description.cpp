#include "scene/description.h"

#include <array>
#include <cstddef>

#include "scene/form1.h"

// The two pictures, compiled in whole from assets/ at build time.
extern const unsigned char kPicture1Gif[];
extern const std::size_t kPicture1Gif_size;
extern const unsigned char kPicture2Gif[];
extern const std::size_t kPicture2Gif_size;

namespace scene {
namespace {

constexpr host::Colour kBlack = 0x00000000;
constexpr host::Colour kWhite = 0x00FFFFFF;
constexpr host::Colour kRed = 0x000000FF;
constexpr host::Colour kSystemMenuText = 0x80000007;

// Panels in the order the host creates them: the dedication first, then the figure.
// The pictures' sizes come from other files, but as constants they are set before
// any dynamic initialisation, so reading them here is safe.
// NOLINTNEXTLINE(cppcoreguidelines-interfaces-global-init)
const std::array<host::PanelSettings, 2> kPanels{{
    {.name = "Picture2",
     .back_color = kSystemMenuText,
     .border_style = host::BorderStyle::None,
     .place = {.left = 3240, .top = 6480, .width = 4455, .height = 1935},
     .tab_index = 1,
     .picture = {kPicture2Gif, kPicture2Gif_size}},
    {.name = "Picture1",
     .back_color = kBlack,
     .border_style = host::BorderStyle::None,
     .place = {.left = 480, .top = 5520, .width = 2655, .height = 3135},
     .tab_index = 0,
     .picture = {kPicture1Gif, kPicture1Gif_size}},
}};

const host::WindowDescription kForm1{
    .form = {.caption = "Form1",
             .back_color = kBlack,
             .fore_color = kWhite,
             .fill_color = kRed,  // never seen: circles are outlines with a transparent fill
             .window_state = host::WindowState::Maximized,
             .border_style = host::BorderStyle::None,
             .restored = {.left = 0, .top = 0, .width = 4680, .height = 3195},
             .show_in_taskbar = false,
             .start_up_position = host::StartUpPosition::WindowsDefault},
    .panels = kPanels,
    .timer = {.name = "Timer1", .interval_ms = 1, .enabled = true},
};

}  // namespace

const host::WindowDescription& Form1Description() { return kForm1; }

host::Project RosefallProject() { return {.window = &kForm1, .create_form = &CreateForm1}; }

}  // namespace scene
