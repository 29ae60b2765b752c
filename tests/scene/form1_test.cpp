// Form1 on the in-memory host: start-up, event routing, the end of the program,
// run-time errors, and what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/common/raster.h"
#include "host/offscreen/offscreen.h"
#include "host/random.h"
#include "scene/description.h"
#include "scene/form1.h"

namespace {

using host::offscreen::Call;
using host::offscreen::Config;
using host::offscreen::OffscreenHost;

constexpr host::Colour kWhite = 0xFFFFFF;

// The tests call Start themselves, so that they can arrange a failure first or look at the state
// right after seeding. Start seeds the drops but runs no tick.
class Form1Test : public ::testing::Test {
 protected:
  explicit Form1Test(Config config = {}) : project_(scene::RosefallProject()), host_(project_, config, Seeded()) {}

  // The clock always answers the same number, so the results do not depend on when the tests run.
  static std::unique_ptr<host::Random> Seeded() {
    return std::make_unique<host::ClockRandom>([] { return std::uint64_t{20261220}; });
  }

  // The cast to a reference throws std::bad_cast if the host runs some other form, so a wrong
  // project fails at once.
  scene::Form1& form() { return dynamic_cast<scene::Form1&>(host_.form()); }

  // Counts only what was recorded since the last ClearRecords.
  std::size_t CountCalls(Call call) const {
    return static_cast<std::size_t>(
        std::count_if(host_.records().begin(), host_.records().end(), [&](const auto& r) { return r.call == call; }));
  }

  // Every pixel that the current outlines of drops 1 to 50 cover.
  std::set<std::pair<int, int>> CurrentOutlines() {
    // A set, because outlines can cross and a shared pixel must count once. The clip leaves out
    // the panels and everything off the screen, so the set can be compared with
    // WhitePixelsOutsidePanels.
    std::set<std::pair<int, int>> pixels;
    const host::Clip clip{host_.width(), host_.height(), host_.panels()};
    const rain::DropTables& t = form().tables();
    for (std::size_t i = 1; i <= 50; ++i) {
      host::RasteriseCircle(t.DropX[i], t.DropY[i], t.DropSize[i], host_.twips_per_pixel(), clip, [&](int x, int y) {
        pixels.insert({x, y});
      });
    }
    return pixels;
  }

  std::size_t WhitePixelsOutsidePanels() {
    std::size_t count = 0;
    // The && binds tighter than the ?:, so a pixel counts only if it is both off the panels and
    // white.
    for (int y = 0; y < host_.height(); ++y)
      for (int x = 0; x < host_.width(); ++x) count += OffPanel(x, y) && host_.Pixel(x, y) == kWhite ? 1 : 0;
    return count;
  }

  bool OffPanel(int x, int y) {
    return std::none_of(host_.panels().begin(), host_.panels().end(), [&](auto& p) { return p.Contains(x, y); });
  }

  // Must stay declared before host_: members are initialised in the order of declaration, and
  // host_ is built from this one.
  host::Project project_;
  OffscreenHost host_;
};

TEST_F(Form1Test, StartUpSeedsOnceBeforeTheFirstTick) {
  host_.Start();
  EXPECT_TRUE(host_.running());
  EXPECT_EQ(host_.ticks(), 0);
  ASSERT_FALSE(host_.records().empty());
  EXPECT_EQ(host_.records().front().call, Call::Reseed);
  // Three draws for each of 500 drops. Draws are below 1 and positions are floored, so the bounds
  // below can be strict.
  EXPECT_EQ(CountCalls(Call::Draw), 1500U);
  EXPECT_EQ(CountCalls(Call::Circle), 0U);
  for (std::size_t i = 1; i <= 500; ++i) {
    ASSERT_LT(form().tables().DropX[i], 28800.0F);
    ASSERT_LT(form().tables().DropY[i], 16200.0F);
    ASSERT_EQ(form().tables().DropStep[i], 500);
  }
}

TEST_F(Form1Test, TicksAtSixtyFourASecondEachMovingFiftyDrops) {
  host_.Start();
  // Drops the start-up records, so that the counts below belong to the ticks alone and a reseed
  // among them would show.
  host_.ClearRecords();
  // A second is passed in steps of one millisecond. A tick is due every 15.625 ms, so the host has
  // to carry the part left over from step to step to reach 64.
  for (int ms = 0; ms < 1000; ++ms) host_.Advance(1'000'000);
  EXPECT_EQ(host_.ticks(), 64);
  // Each tick erases and draws 50 drops, which makes 100 circles.
  EXPECT_EQ(CountCalls(Call::Circle), 64U * 100U);
  EXPECT_EQ(CountCalls(Call::BackColor), 64U * 50U);
  EXPECT_EQ(CountCalls(Call::Height), 64U * 50U);
  EXPECT_EQ(CountCalls(Call::Reseed), 0U);
}

TEST_F(Form1Test, AClickOnTheSurfaceEndsTheProgramAndNothingFollows) {
  host_.Start();
  host_.RunTicks(3);
  host_.Click(1000, 100);
  EXPECT_FALSE(host_.running());
  EXPECT_EQ(host_.exit_status(), 0);
  EXPECT_TRUE(host_.error_line().empty());
  // Cleared after the click, so that anything recorded later must come from the Advance or the
  // Activate. The time advanced is a whole second, enough for 64 ticks if the timer still ran.
  host_.ClearRecords();
  host_.Advance(1'000'000'000);
  host_.Activate();
  EXPECT_TRUE(host_.records().empty());
  EXPECT_EQ(host_.ticks(), 3);
}

TEST_F(Form1Test, AClickRightAfterStartUpEndsIt) {
  host_.Start();
  host_.Click(0, 0);
  EXPECT_FALSE(host_.running());
  EXPECT_EQ(host_.exit_status(), 0);
}

TEST_F(Form1Test, ClicksOnThePanelsDoNothing) {
  host_.Start();
  for (const host::PixelRect& panel : host_.panels()) {
    // Opposite corners and the middle. A panel's last pixel is at x + width - 1, since x + width
    // already lies outside.
    const std::pair<int, int> spots[] = {{panel.x, panel.y},
                                         {panel.x + panel.width - 1, panel.y + panel.height - 1},
                                         {panel.x + panel.width / 2, panel.y + panel.height / 2}};
    for (const auto& [x, y] : spots) host_.Click(x, y);
  }
  EXPECT_TRUE(host_.running());
  // One pixel to the left of the panel is bare surface, so the same kind of click ends the
  // program. This also shows that the earlier clicks really reached the host.
  host_.Click(host_.panels()[1].x - 1, host_.panels()[1].y);  // just outside Picture1
  EXPECT_FALSE(host_.running());
}

TEST_F(Form1Test, ACloseByTheSystemEndsItLikeAClick) {
  host_.Start();
  host_.Close();
  EXPECT_FALSE(host_.running());
  EXPECT_EQ(host_.exit_status(), 0);
}

TEST_F(Form1Test, AFailingCircleIsTheHostsRunTimeError) {
  host_.Start();
  host_.RunTicks(2);
  const rain::DropTables before = form().tables();
  // Four circles succeed, the erase and drawing of drops 1 and 2, and the fifth fails. An erase
  // comes before the fall is stored, so drop 3 keeps its y while drop 2 has moved.
  host_.FailAfter(Call::Circle, 4, -2);  // drop 3's erase
  host_.RunTicks(1);
  EXPECT_FALSE(host_.running());
  EXPECT_EQ(host_.exit_status(), 1);
  // The status is shown both as a signed number and as its 32 bits in hexadecimal, where -2 is
  // 0xFFFFFFFE.
  EXPECT_EQ(host_.error_line(), "rosefall: run-time error: Circle failed with status -2 (0xFFFFFFFE)");
  EXPECT_NE(form().tables().DropY[2], before.DropY[2]);
  EXPECT_EQ(form().tables().DropY[3], before.DropY[3]);
  const std::int64_t ticks = host_.ticks();
  host_.RunTicks(5);
  EXPECT_EQ(host_.ticks(), ticks) << "no event follows a run-time error";
}

TEST_F(Form1Test, AFailingReadDuringSeedingStopsTheProgram) {
  // Has to be set before Start, as seeding happens inside it. Ten heights are read, and drop 11's
  // read fails before its x is stored.
  host_.FailAfter(Call::Height, 10);
  host_.Start();
  EXPECT_FALSE(host_.running());
  EXPECT_EQ(host_.exit_status(), 1);
  EXPECT_NE(host_.error_line().find("Height"), std::string::npos);
  EXPECT_EQ(form().tables().DropX[11], 0.0F) << "drop 11 read its width but was never stored";
  EXPECT_NE(form().tables().DropX[10], 0.0F);
}

TEST_F(Form1Test, TheScreenShowsExactlyTheCurrentDropsAndNoTrails) {
  host_.Start();
  for (int t = 1; t <= 200; ++t) {
    host_.RunTicks(1);
    // Every pixel of the screen is scanned for a check, so it is made on every 50th tick only.
    if (t % 50 != 0) continue;
    const auto outlines = CurrentOutlines();
    // Every white pixel lies on a current outline; an outline pixel may be dark
    // only where a later drop's erase cut into it.
    std::size_t white_on_outline = 0;
    for (const auto& [x, y] : outlines) white_on_outline += host_.Pixel(x, y) == kWhite ? 1 : 0;
    // The outlines are already clipped to the area off the panels, so equal counts mean that no
    // white pixel lies anywhere else, which is what a trail would be.
    EXPECT_EQ(WhitePixelsOutsidePanels(), white_on_outline) << "tick " << t;
    // Keeps the comparison above from passing with nothing drawn at all.
    EXPECT_GT(white_on_outline, 40U);
  }
}

TEST_F(Form1Test, ARepaintBlacksOutTheDropsUntilTheyAreDrawnAgain) {
  host_.Start();
  host_.RunTicks(5);
  ASSERT_GT(WhitePixelsOutsidePanels(), 0U);
  host_.Repaint({0, 0, host_.width(), host_.height()});
  // A repaint restores the background only. The drops come back with the next tick, whose erase
  // does nothing visible on black before each circle is drawn.
  EXPECT_EQ(WhitePixelsOutsidePanels(), 0U);
  host_.RunTicks(1);
  EXPECT_GT(WhitePixelsOutsidePanels(), 0U);
}

TEST_F(Form1Test, AnotherActivationReseedsWithoutTouchingTheScreen) {
  host_.Start();
  host_.RunTicks(10);
  // Copied, because the host goes on using its own pixels. No tick runs between the copy and the
  // comparison, so any difference would come from the activation.
  const std::vector<host::Colour> before(host_.pixels().begin(), host_.pixels().end());
  const rain::DropTables tables = form().tables();
  host_.Activate();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), host_.pixels().begin()));
  EXPECT_NE(form().tables().DropX, tables.DropX);
  EXPECT_EQ(form().tables().DropX[0], 0.0F);
}

TEST_F(Form1Test, DropsNeverPaintOverThePanels) {
  host_.Start();
  // Taken after start-up and before any tick, so it shows the panels with no drop drawn yet.
  const std::vector<host::Colour> before(host_.pixels().begin(), host_.pixels().end());
  // Send every drop down through the panels' columns.
  rain::DropTables& t = form().tables();
  const host::PixelRect picture1 = host_.panels()[1];
  for (std::size_t i = 1; i <= 50; ++i) {
    // Columns 7 pixels apart, starting from Picture1's left edge at 32, reach from 39 to 382.
    // Picture1 ends before 209 and Picture2 begins at 216, so the drops cross both. The factor 15
    // turns pixels into twips.
    t.DropX[i] = static_cast<float>((picture1.x + static_cast<int>(i) * 7) * 15);
    t.DropY[i] = 0;
    t.DropSize[i] = 16;
  }
  // At 500 twips a tick, a fall of 16200 takes 33 ticks, so 80 bring every drop past both panels
  // at least once.
  host_.RunTicks(80);
  for (const host::PixelRect& panel : host_.panels()) {
    // The lower edge is cut to the screen, as Pixel must not be asked for rows that are not there.
    for (int y = panel.y; y < std::min(panel.y + panel.height, host_.height()); ++y)
      for (int x = panel.x; x < panel.x + panel.width; ++x)
        ASSERT_EQ(host_.Pixel(x, y), before[static_cast<std::size_t>(y * host_.width() + x)]) << x << "," << y;
  }
}

// At 120 dpi a pixel is 1440 / 120 = 12 twips, so the same description in twips gives other pixel
// sizes than at 15.
class Form1At120Dpi : public Form1Test {
 protected:
  Form1At120Dpi() : Form1Test(Config{.width = 1280, .height = 800, .twips_per_pixel = 12.0}) {}
};

TEST_F(Form1At120Dpi, TheWindowSizeIsThePixelSizeInTwips) {
  host_.Start();
  for (std::size_t i = 1; i <= 500; ++i) {
    ASSERT_LT(form().tables().DropX[i], 1280.0F * 12.0F);
    ASSERT_LT(form().tables().DropY[i], 800.0F * 12.0F);
  }
  // The sizes are cut to whole pixels: Picture2's width of 4455 twips is 371.25 pixels and becomes
  // 371, and its height of 1935 is 161.25 and becomes 161.
  EXPECT_EQ(host_.panels()[0], (host::PixelRect{270, 540, 371, 161}));
  EXPECT_EQ(host_.panels()[1], (host::PixelRect{40, 460, 221, 261}));
}

// Every setting of the window description, as the window and its panels are
// to be built: a changed value here changes what some host shows.
TEST(Form1Description, EverySettingHasItsValue) {
  const host::WindowDescription& d = scene::Form1Description();
  const host::FormSettings& f = d.form;
  // Everything is widened to 64 bits so that colours, enumerations, flags and twips fit one table.
  // A colour such as 0x80000007 stays positive this way.
  struct Row {
    const char* setting;
    std::int64_t actual, expected;
  };
  ASSERT_EQ(d.panels.size(), 2U);
  // The panels are listed in the order they are created, which is the reverse of their numbers:
  // Picture2 is at 0 and Picture1 at 1. Other tests rely on this when they take panels()[1] for
  // Picture1.
  const host::PanelSettings& p2 = d.panels[0];
  const host::PanelSettings& p1 = d.panels[1];
  const Row rows[] = {
      {"BackColor", f.back_color, 0x00000000},
      {"ForeColor", f.fore_color, 0x00FFFFFF},
      {"FillColor", f.fill_color, 0x000000FF},
      {"WindowState", static_cast<std::int64_t>(f.window_state), 2},
      {"BorderStyle", static_cast<std::int64_t>(f.border_style), 0},
      {"restored left", f.restored.left, 0},
      {"restored top", f.restored.top, 0},
      {"restored width", f.restored.width, 4680},
      {"restored height", f.restored.height, 3195},
      {"ShowInTaskbar", f.show_in_taskbar ? 1 : 0, 0},
      {"StartUpPosition", static_cast<std::int64_t>(f.start_up_position), 3},
      {"Picture2 BackColor", p2.back_color, 0x80000007},
      {"Picture2 BorderStyle", static_cast<std::int64_t>(p2.border_style), 0},
      {"Picture2 left", p2.place.left, 3240},
      {"Picture2 top", p2.place.top, 6480},
      {"Picture2 width", p2.place.width, 4455},
      {"Picture2 height", p2.place.height, 1935},
      {"Picture2 TabIndex", p2.tab_index, 1},
      {"Picture1 BackColor", p1.back_color, 0x00000000},
      {"Picture1 BorderStyle", static_cast<std::int64_t>(p1.border_style), 0},
      {"Picture1 left", p1.place.left, 480},
      {"Picture1 top", p1.place.top, 5520},
      {"Picture1 width", p1.place.width, 2655},
      {"Picture1 height", p1.place.height, 3135},
      {"Picture1 TabIndex", p1.tab_index, 0},
      {"Timer1 Interval", d.timer.interval_ms, 1},
      {"Timer1 Enabled", d.timer.enabled ? 1 : 0, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.setting;
  EXPECT_EQ(f.caption, "Form1");
  EXPECT_EQ(p2.name, "Picture2") << "the dedication is created first";
  EXPECT_EQ(p1.name, "Picture1");
  EXPECT_EQ(d.timer.name, "Timer1");
}

}  // namespace

namespace {

TEST(OffscreenHost, KeepsItsOwnCopyOfTheProject) {
  // Unlike the fixture, this test holds no project of its own, so the ticks below work only if the
  // host does not depend on the caller keeping one.
  host::offscreen::OffscreenHost screen(scene::RosefallProject(), {.width = 640, .height = 480});
  screen.Start();
  screen.RunTicks(3);
  EXPECT_TRUE(screen.running());
  EXPECT_EQ(screen.ticks(), 3);
}

}  // namespace

// The clock moves on between two activations, so the second seeding starts from
// another seed: the drops are scattered anew, not replayed.
TEST(Form1Activation, ASecondActivateSeedsFromANewSeed) {
  // Goes up each time the clock is read, so the two activations start from different numbers.
  // Declared before the host, whose random source refers to it, and so destroyed after it.
  std::uint64_t seed = 1000;
  OffscreenHost screen(scene::RosefallProject(), {.width = 640, .height = 480},
                       std::make_unique<host::ClockRandom>([&seed] { return seed++; }));
  screen.Start();
  // A copy, since the next activation overwrites the form's tables; a reference would compare them
  // with themselves.
  const rain::DropTables first = dynamic_cast<scene::Form1&>(screen.form()).tables();
  screen.Activate();
  const rain::DropTables& second = dynamic_cast<scene::Form1&>(screen.form()).tables();
  std::size_t moved = 0;
  for (std::size_t i = 1; i <= 500; ++i) moved += second.DropX[i] != first.DropX[i] ? 1 : 0;
  // Not all 500, because two seedings can by chance put a drop in the same whole-twip column.
  EXPECT_GT(moved, 450U);
  EXPECT_NE(second.DropY, first.DropY);
}
