#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "host/common/raster.h"
#include "host/common/surface_model.h"
#include "host/offscreen/offscreen.h"
#include "host/random.h"
#include "scene/description.h"
#include "scene/form1.h"

namespace {

constexpr host::Colour kBlack = 0x000000;
constexpr host::Colour kWhite = 0xFFFFFF;
constexpr host::Colour kRed = 0x0000FF;

using Points = std::vector<host::PixelPoint>;

// The points the changes send in one colour, or none, in row order: the
// changes promise no order of their own.
Points SentIn(std::span<const host::ColourChange> changes, host::Colour colour) {
  for (const host::ColourChange& change : changes) {
    if (change.colour != colour) continue;
    Points points = change.points;
    std::sort(points.begin(), points.end(),
              [](const host::PixelPoint& a, const host::PixelPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return points;
  }
  return {};
}

TEST(SurfaceModel, SendsOnlyTheNetChangeOfARoutine) {
  struct Write {
    int x, y;
    host::Colour colour;
  };
  struct Case {
    const char* what;
    std::vector<Write> before;  // an earlier routine, already sent
    std::vector<Write> routine;
    Points white, black;
  };
  const Case cases[] = {
      {"a draw on the background is sent", {}, {{3, 4, kWhite}}, {{3, 4}}, {}},
      {"an erase of what is background already is not", {}, {{3, 4, kBlack}}, {}, {}},
      {"drawn then erased in one routine: nothing", {}, {{3, 4, kWhite}, {3, 4, kBlack}}, {}, {}},
      {"redrawn where it already shows: nothing", {{3, 4, kWhite}}, {{3, 4, kBlack}, {3, 4, kWhite}}, {}, {}},
      {"a drop that moves: erased behind, drawn ahead",
       {{3, 4, kWhite}},
       {{3, 4, kBlack}, {3, 9, kWhite}},
       {{3, 9}},
       {{3, 4}}},
      {"the last write of a pixel wins", {}, {{1, 1, kBlack}, {1, 1, kWhite}}, {{1, 1}}, {}},
      {"writes off the surface are dropped", {}, {{-1, 0, kWhite}, {10, 0, kWhite}, {0, 10, kWhite}}, {}, {}},
      {"a pixel written twice is sent once",
       {},
       {{5, 2, kWhite}, {1, 2, kWhite}, {5, 2, kWhite}, {9, 0, kWhite}},
       {{9, 0}, {1, 2}, {5, 2}},
       {}},
  };
  for (const Case& c : cases) {
    host::SurfaceModel model(10, 10, kBlack);
    for (const Write& w : c.before) model.Set(w.x, w.y, w.colour);
    model.TakeChanges();
    for (const Write& w : c.routine) model.Set(w.x, w.y, w.colour);
    const auto changes = model.TakeChanges();
    EXPECT_EQ(SentIn(changes, kWhite), c.white) << c.what;
    EXPECT_EQ(SentIn(changes, kBlack), c.black) << c.what;
    for (const host::ColourChange& change : changes) EXPECT_FALSE(change.points.empty()) << c.what;
    EXPECT_TRUE(model.TakeChanges().empty()) << c.what << ": changes are handed out once";
  }
}

TEST(SurfaceModel, GroupsAChangeIntoOneBatchPerColour) {
  host::SurfaceModel model(100, 100, kBlack);
  for (int x = 0; x < 30; ++x) model.Set(x, x, x % 3 == 0 ? kRed : kWhite);
  const auto changes = model.TakeChanges();
  ASSERT_EQ(changes.size(), 2U);
  EXPECT_EQ(changes[0].colour, kRed);  // ascending colour
  EXPECT_EQ(changes[0].points.size(), 10U);
  EXPECT_EQ(changes[1].colour, kWhite);
  EXPECT_EQ(changes[1].points.size(), 20U);
}

TEST(SurfaceModel, AnAreaRepaintedByTheSystemShowsTheBackgroundAgain) {
  host::SurfaceModel model(20, 20, kBlack);
  model.Set(2, 2, kWhite);
  model.Set(15, 15, kWhite);
  model.TakeChanges();

  model.Forget({0, 0, 10, 10});
  EXPECT_EQ(model.At(2, 2), kBlack);
  EXPECT_EQ(model.At(15, 15), kWhite) << "outside the area nothing changes";

  // The erase there has nothing left to do; a draw must be sent again.
  model.Set(2, 2, kBlack);
  EXPECT_TRUE(model.TakeChanges().empty());
  model.Set(2, 2, kWhite);
  EXPECT_EQ(SentIn(model.TakeChanges(), kWhite), (Points{{2, 2}}));
}

TEST(SurfaceModel, AFillInAnotherColourMustBeUndoneByTheNextErase) {
  host::SurfaceModel model(20, 20, kBlack);
  model.Fill({4, 4, 2, 1}, kRed);
  EXPECT_EQ(model.At(5, 4), kRed);
  model.Set(5, 4, kBlack);
  model.Set(4, 4, kRed);
  const auto changes = model.TakeChanges();
  EXPECT_EQ(SentIn(changes, kBlack), (Points{{5, 4}}));
  EXPECT_TRUE(SentIn(changes, kRed).empty());
}

TEST(SurfaceModel, ResizeDropsWhatNoLongerLiesOnTheSurface) {
  host::SurfaceModel model(20, 20, kBlack);
  model.Set(18, 2, kWhite);
  model.Set(2, 2, kWhite);
  model.TakeChanges();
  model.Set(2, 18, kWhite);  // pending when the size changes
  model.Resize(10, 10);
  EXPECT_EQ(model.held(), 1U);
  EXPECT_TRUE(model.TakeChanges().empty());
  model.Resize(20, 20);
  EXPECT_EQ(model.At(18, 2), kBlack) << "a pixel that left the surface does not come back";
  model.Set(15, 15, kWhite);
  EXPECT_EQ(SentIn(model.TakeChanges(), kWhite), (Points{{15, 15}}));
}

// A write that a resize or a repaint met while it waited: gone with the pixel,
// or kept and judged against the background, and never sent twice.
TEST(SurfaceModel, AWriteMetByAResizeOrARepaintIsSentOnceOrNotAtAll) {
  host::SurfaceModel model(20, 20, kBlack);
  model.Set(3, 3, kWhite);
  model.TakeChanges();

  model.Set(2, 18, kWhite);
  model.Resize(10, 10);  // takes the write with the pixel
  model.Resize(20, 20);
  model.Set(2, 18, kWhite);  // written again in the same routine
  model.Set(3, 3, kBlack);
  model.Forget({0, 0, 5, 5});  // (3, 3) shows the background already
  const auto changes = model.TakeChanges();
  ASSERT_EQ(changes.size(), 1U);
  EXPECT_EQ(changes[0].colour, kWhite);
  EXPECT_EQ(changes[0].points, (Points{{2, 18}}));
  EXPECT_EQ(model.held(), 1U);
}

TEST(SurfaceModel, HoldsOnlyWhatDiffersFromTheBackground) {
  host::SurfaceModel model(3840, 2160, kBlack);
  for (int i = 0; i < 50; ++i) model.Set(i * 70, i * 40, kWhite);
  model.TakeChanges();
  EXPECT_EQ(model.held(), 50U);
  for (int i = 0; i < 50; ++i) model.Set(i * 70, i * 40, kBlack);
  model.TakeChanges();
  EXPECT_EQ(model.held(), 0U) << "erased pixels must not stay in the model";
}

// A window that draws straight onto a plain pixel buffer, every pixel as the
// rasteriser sets it: what a screen with no model in between would show.
class DirectWindow final : public host::Window {
 public:
  DirectWindow(int width, int height, double tpp, std::vector<host::PixelRect> cutouts)
      : width_(width),
        height_(height),
        screen_(static_cast<std::size_t>(width * height), kBlack),
        tpp_(tpp),
        cutouts_(std::move(cutouts)) {}

  [[nodiscard]] host::Colour Screen(int x, int y) const { return screen_[Index(x, y)]; }

 protected:
  host::Status ReadWidth(float& out) override { return Read(width_, out); }
  host::Status ReadHeight(float& out) override { return Read(height_, out); }
  host::Status ReadBackColor(host::Colour& out) override {
    out = kBlack;
    return host::kStatusOk;
  }
  host::Status DrawCircle(std::int32_t flags, float x, float y, float radius, host::Colour colour, float, float,
                          float) override {
    const host::Colour pen = (flags & host::kCircleColourGiven) != 0 ? colour : kWhite;
    const host::Clip clip{width_, height_, cutouts_};
    host::RasteriseCircle(x, y, radius, tpp_, clip, [&](int px, int py) { screen_[Index(px, py)] = pen; });
    return host::kStatusOk;
  }

 private:
  host::Status Read(int pixels, float& out) const {
    out = static_cast<float>(pixels * tpp_);
    return host::kStatusOk;
  }
  [[nodiscard]] std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_;
  int height_;
  std::vector<host::Colour> screen_;
  double tpp_;
  std::vector<host::PixelRect> cutouts_;
};

std::unique_ptr<host::Random> Seeded() {
  return std::make_unique<host::ClockRandom>([] { return std::uint64_t{77}; });
}

// Drops 1 and 2 placed so that their outlines cross once they have fallen:
// drop 2's erase, in BackColor, then cuts a gap into the ring that drop 1 has
// just drawn, and the screen shows that gap until the next tick.
void CrossDrops(rain::DropTables& tables) {
  tables.DropX[1] = 1500;
  tables.DropY[1] = 1000;
  tables.DropSize[1] = 150;
  tables.DropX[2] = 1650;
  tables.DropY[2] = 1500;
  tables.DropSize[2] = 150;
}

struct AgreementCase {
  const char* name;
  void (*arrange)(rain::DropTables&);
};

// Only the net changes reach the offscreen host's screen, yet after every tick
// it shows exactly the pixels that drawing every call straight onto the screen
// shows, gaps cut by crossing drops included.
TEST(SurfaceModel, NetChangesShowExactlyWhatDrawingStraightOntoTheScreenShows) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 200;
  const AgreementCase cases[] = {
      {"as seeded", [](rain::DropTables&) {}},
      {"two drops whose outlines cross", CrossDrops},
  };
  for (const AgreementCase& c : cases) {
    const host::Project project = scene::RosefallProject();
    host::offscreen::OffscreenHost screen(project, {.width = kWidth, .height = kHeight, .record = false}, Seeded());
    screen.Start();
    const std::vector<host::PixelRect> cutouts(screen.panels().begin(), screen.panels().end());

    DirectWindow truth(kWidth, kHeight, 15.0, cutouts);
    auto random = Seeded();
    host::Services services{truth, *random};
    const auto form = project.create_form(services);
    form->Activate();
    auto& shown = dynamic_cast<scene::Form1&>(screen.form()).tables();
    auto& drawn = dynamic_cast<scene::Form1&>(*form).tables();
    c.arrange(shown);
    c.arrange(drawn);
    const auto on_panel = [&](int x, int y) {
      return std::any_of(cutouts.begin(), cutouts.end(),
                         [&](const host::PixelRect& cut) { return cut.Contains(x, y); });
    };
    std::size_t gaps = 0;
    for (int tick = 1; tick <= 40; ++tick) {
      screen.RunTicks(1);
      form->Timer();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          if (on_panel(x, y)) continue;
          ASSERT_EQ(screen.Pixel(x, y), truth.Screen(x, y)) << c.name << ": tick " << tick << " at " << x << "," << y;
        }
      }
      if (tick == 1) {
        // Drop 1's new ring, less what drop 2's erase took from it.
        host::RasteriseCircle(drawn.DropX[1], drawn.DropY[1], drawn.DropSize[1], 15.0,
                              host::Clip{kWidth, kHeight, cutouts},
                              [&](int x, int y) { gaps += truth.Screen(x, y) == kBlack ? 1 : 0; });
      }
    }
    if (c.arrange == CrossDrops) {
      EXPECT_GT(gaps, 0U) << "the drops did not cross";
    }
  }
}

}  // namespace

// Many routines of scattered writes, against a plain dense picture of the
// surface: what the changes paint onto a copy must always equal it, and the model
// must hold no more than what differs from the background.
TEST(SurfaceModel, AgreesWithADensePictureOverManyRoutines) {
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  const host::Colour palette[] = {kBlack, kBlack, kWhite, kRed};
  host::SurfaceModel model(kWidth, kHeight, kBlack);
  std::vector<host::Colour> truth(static_cast<std::size_t>(kWidth * kHeight), kBlack);
  std::vector<host::Colour> screen = truth;
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>(state >> 33U);
  };
  const auto send = [&] {
    for (const host::ColourChange& change : model.TakeChanges()) {
      for (const host::PixelPoint& p : change.points) {
        auto& pixel = screen[static_cast<std::size_t>(p.y * kWidth + p.x)];
        ASSERT_NE(pixel, change.colour) << "a change that changes nothing was sent";
        pixel = change.colour;
      }
    }
  };
  std::size_t lit = 0;
  for (int routine = 0; routine < 300; ++routine) {
    for (int i = 0; i < 400; ++i) {
      // Clustered like drops, so that a routine writes many pixels more than once.
      const int x = (next() % 40) * 16 + next() % 3;
      const int y = (next() % 30) * 16 + next() % 3;
      const host::Colour colour = palette[next() % 4];
      model.Set(x, y, colour);
      truth[static_cast<std::size_t>(y * kWidth + x)] = colour;
    }
    if (routine % 50 == 49) {
      const host::PixelRect area{next() % kWidth, next() % kHeight, 200, 150};
      send();  // the routine ends; then the system repaints an area
      for (int y = area.y; y < std::min(area.y + area.height, kHeight); ++y) {
        for (int x = area.x; x < std::min(area.x + area.width, kWidth); ++x) {
          truth[static_cast<std::size_t>(y * kWidth + x)] = kBlack;
          screen[static_cast<std::size_t>(y * kWidth + x)] = kBlack;
        }
      }
      model.Forget(area);
    }
    send();
    ASSERT_TRUE(screen == truth) << "routine " << routine;
    lit =
        static_cast<std::size_t>(std::count_if(truth.begin(), truth.end(), [](host::Colour c) { return c != kBlack; }));
    ASSERT_EQ(model.held(), lit) << "routine " << routine;
  }
  EXPECT_GT(lit, 1000U);
}

// What the changes promise the backends, whatever a routine writes: batches in
// ascending colour, none empty and none twice, every pixel in one batch at most
// and once in it, and together exactly what the routine changed. Routines of
// every length, up to one of 70000 writes (the table grows many times within
// it), in several colours, over a wide surface.
TEST(SurfaceModel, ChangesComeInColourOrderEachPixelOnceForAnyRoutine) {
  constexpr int kWidth = 2000;
  constexpr int kHeight = 300;
  struct Case {
    const char* what;
    int routines;
    int writes;   // per routine
    int colours;  // drawn with, the background among them
  };
  const Case cases[] = {
      {"short routines in two colours", 40, 30, 2},
      {"drop-sized routines in five colours", 40, 300, 5},
      {"routines that grow the table many times", 2, 70000, 4},
  };
  for (const Case& c : cases) {
    host::SurfaceModel model(kWidth, kHeight, kBlack);
    std::vector<host::Colour> truth(static_cast<std::size_t>(kWidth * kHeight), kBlack);
    std::vector<host::Colour> screen = truth;
    std::uint64_t state = 99;
    const auto next = [&](int below) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<int>((state >> 33U) % static_cast<std::uint64_t>(below));
    };
    for (int routine = 0; routine < c.routines; ++routine) {
      for (int i = 0; i < c.writes; ++i) {
        // Now and then the same row or column many times over.
        const int x = next(4) == 0 ? 7 : next(kWidth);
        const int y = next(4) == 0 ? 150 : next(kHeight);
        const host::Colour colour = next(c.colours) * 0x030201U;  // 0, the background, is one of them
        model.Set(x, y, colour);
        truth[static_cast<std::size_t>(y * kWidth + x)] = colour;
      }
      std::vector<host::Colour> before = screen;
      const auto changes = model.TakeChanges();
      for (std::size_t b = 0; b < changes.size(); ++b) {
        const host::ColourChange& change = changes[b];
        ASSERT_FALSE(change.points.empty()) << c.what;
        if (b > 0) {
          ASSERT_LT(changes[b - 1].colour, change.colour) << c.what;
        }
        for (const host::PixelPoint& p : change.points) {
          auto& pixel = screen[static_cast<std::size_t>(p.y * kWidth + p.x)];
          ASSERT_EQ(pixel, before[static_cast<std::size_t>(p.y * kWidth + p.x)]) << c.what << ": sent twice";
          ASSERT_NE(pixel, change.colour) << c.what << ": a change that changes nothing";
          pixel = change.colour;
        }
      }
      ASSERT_TRUE(screen == truth) << c.what << ", routine " << routine;
    }
  }
}
