// What the Windows backend hands GDI: each colour's net change painted as one
// region, exactly the pixels asked for and no neighbour; and pictures turned into
// DIB rows with red and blue where GDI wants them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "host/win32/convert.h"
#include "host/win32/pacer.h"
#include "host/win32/paint.h"
#include "host/win32/region.h"
#include "scene/description.h"

namespace {

using host::ColourChange;
using host::PixelPoint;

constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr COLORREF kUntouched = RGB(1, 2, 3);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory DC over a 32-bit DIB whose pixels the test can read back.
class Canvas {
 public:
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, kWidth, kHeight};
    const HBRUSH brush = CreateSolidBrush(kUntouched);
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  [[nodiscard]] HDC dc() const { return dc_; }
  [[nodiscard]] COLORREF At(int x, int y) const {
    GdiFlush();
    const std::uint32_t bgr = bits_[y * kWidth + x];
    return RGB((bgr >> 16U) & 0xFFU, (bgr >> 8U) & 0xFFU, bgr & 0xFFU);
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

struct Case {
  std::string name;
  std::vector<ColourChange> changes;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PaintChanges : public testing::TestWithParam<Case> {};

TEST_P(PaintChanges, PaintsExactlyThePixelsOfEachColour) {
  Canvas canvas;
  ASSERT_NE(canvas.dc(), nullptr);
  host::win32::PaintChanges(canvas.dc(), GetParam().changes);
  std::vector<COLORREF> want(kWidth * kHeight, kUntouched);
  for (const ColourChange& change : GetParam().changes) {
    for (const PixelPoint& p : change.points) want[p.y * kWidth + p.x] = change.colour;
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(canvas.At(x, y), want[y * kWidth + x]) << "at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Win32, PaintChanges,
    testing::Values(Case{"Nothing", {}}, Case{"OnePixel", {{kWhite, {{3, 2}}}}},
                    Case{"Corners", {{kWhite, {{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}}}},
                    Case{"RunAndGap", {{kWhite, {{1, 1}, {2, 1}, {3, 1}, {5, 1}, {2, 2}}}}},
                    Case{"RunAndGapInAnyOrder", {{kWhite, {{2, 2}, {5, 1}, {3, 1}, {1, 1}, {2, 1}}}}},
                    Case{"TwoColours", {{kUntouched ^ 0x10, {{0, 3}}}, {kRed, {{1, 3}, {2, 3}, {6, 4}}}}},
                    Case{"BackgroundOverDrawnPixels", {{RGB(0, 0, 0), {{4, 4}, {5, 4}}}, {kWhite, {{4, 5}}}}}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

TEST(Win32ToDibBits, SwapsRedAndBlueAndKeepsTheOrder) {
  const std::vector<host::Colour> pixels{0x00332211U, 0x00FF0000U};  // &H00BBGGRR
  EXPECT_EQ(host::win32::ToDibBits(pixels), (std::vector<std::uint32_t>{0x00112233U, 0x000000FFU}));
}

// The system's colour scheme is read in one place, the sink, and the session
// resolves the description's system colours through it; what reaches GDI is
// a plain colour.
TEST(Win32SystemColours, ResolvedByTheSessionThroughTheSink) {
  const host::win32::Pacer pacer;
  host::win32::GdiSink sink(pacer);
  const host::Session session(scene::RosefallProject(), sink, {640, 480, 15.0});
  EXPECT_EQ(session.Resolve(0x00123456U), 0x00123456U);
  EXPECT_EQ(session.Resolve(0x80000007U), GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(session.Resolve(0x80000005U), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(session.panels()[0].back_color, GetSysColor(COLOR_MENUTEXT)) << "Picture2's BackColor";
  EXPECT_EQ(host::win32::ToColorRef(0x00123456U), static_cast<COLORREF>(0x00123456U));
}

}  // namespace
