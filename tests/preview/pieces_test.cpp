// The recorder's pieces one by one: frame timing, the colour table, the changed
// area of a frame, and the file written whole or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/preview/failure.h"
#include "tools/preview/frame_diff.h"
#include "tools/preview/frame_timing.h"
#include "tools/preview/output_file.h"
#include "tools/preview/palette.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// The expected counts are 32 frames a second: 0.5 s gives 16 and 600 s gives 19200. The 0.001 s
// row would come to 0.032 of a frame, yet one is expected, so a very short length still records a
// picture.
TEST(FrameTiming, CountsAFrameForEveryTwoTicksOfTheLength) {
  const struct {
    double seconds;
    int frames;
  } cases[] = {{3.0, 96}, {1.0, 32}, {0.5, 16}, {10.0, 320}, {0.001, 1}, {600.0, 19200}};
  for (const auto& c : cases) EXPECT_EQ(FrameCount(c.seconds), c.frames) << c.seconds << " s";
}

// A frame lasts 3.125 cs, which whole centisecond delays cannot hold, so the clock has to mix
// threes with a few fours and carry the remainder on. Eight frames, for example, are exactly 25
// cs: seven delays of 3 and one of 4.
TEST(FrameTiming, DelaysStayWithinHalfACentisecondOfTheRecordedTime) {
  for (const int frames : {1, 2, 3, 4, 7, 8, 9, 96, 1001, 19200}) {
    DelayClock clock;
    std::int64_t total = 0;
    for (int i = 0; i < frames; ++i) {
      const int delay = clock.Next();
      ASSERT_TRUE(delay == 3 || delay == 4) << "frame " << i << " of " << frames;
      total += delay;
    }
    const double recorded_cs = frames * 3.125;
    // The bound is reached, not just approached: 4 frames are 12.5 cs, and either 12 or 13 is half
    // a centisecond off. Both 3.125 and 0.5 are exact in binary, so the comparison needs no extra
    // slack.
    EXPECT_LE(std::abs(static_cast<double>(total) - recorded_cs), 0.5) << frames << " frames";
  }
}

// Six pixels hold three distinct colours, which come out in ascending order and not in the order
// met. The index for an unchanged pixel is the one just past the last colour, here 3, so it moves
// as colours are added.
TEST(PaletteTest, HoldsEachColourOnceInOrderAndIndexesPixels) {
  Palette palette;
  const std::vector<host::Colour> pixels{0xFF, 0x00, 0x00, 0xFFFFFF, 0xFF, 0x00};
  ASSERT_TRUE(palette.AddAll(pixels));
  EXPECT_EQ(std::vector<host::Colour>(palette.colours().begin(), palette.colours().end()),
            (std::vector<host::Colour>{0x00, 0xFF, 0xFFFFFF}));
  EXPECT_EQ(palette.unchanged_index(), 3);
  std::vector<std::uint8_t> indices(pixels.size());
  palette.Index(pixels, indices);
  EXPECT_EQ(indices, (std::vector<std::uint8_t>{1, 0, 0, 2, 1, 0}));
}

TEST(PaletteTest, RefusesTheColourThatLeavesNoRoomForTheUnchangedMark) {
  std::vector<host::Colour> colours(Palette::kMaxColours);
  // Each step of 0x010101 gives another colour, so the palette fills up with no duplicates.
  // 0x123456 below is no multiple of it and is therefore new.
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<host::Colour>(i * 0x010101U);
  Palette palette;
  EXPECT_TRUE(palette.AddAll(colours));
  EXPECT_TRUE(palette.AddAll(colours));  // seen before: no new entry
  EXPECT_FALSE(palette.AddAll(std::vector<host::Colour>{0x123456}));
}

// Pixels run row by row from the top left. The caller must supply width times height of them, as
// nothing here checks the count.
IndexedFrame Frame(int width, int height, std::vector<std::uint8_t> pixels) {
  return {width, height, std::move(pixels)};
}

TEST(FrameDiff, FindsTheSmallestRectangleAroundTheChanges) {
  const IndexedFrame before = Frame(4, 3, std::vector<std::uint8_t>(12, 0));
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // (x, y)
    host::PixelRect area;
  } cases[] = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"one pixel", {{2, 1}}, {2, 1, 1, 1}},
      {"a column", {{3, 0}, {3, 2}}, {3, 0, 1, 3}},
      {"a diagonal", {{1, 2}, {3, 0}}, {1, 0, 3, 3}},
      {"the corners", {{0, 0}, {3, 2}}, {0, 0, 4, 3}},
  };
  for (const auto& c : cases) {
    IndexedFrame after = before;
    // The 4 is the width of the frame above, so (3, 2) becomes index 11, the last of the twelve
    // pixels.
    for (const auto& [x, y] : c.changed) after.pixels[static_cast<std::size_t>(y * 4 + x)] = 5;
    EXPECT_EQ(ChangedArea(before, after), c.area) << c.name;
  }
}

TEST(FrameDiff, PatchMarksWhatStayedAndKeepsWhatChanged) {
  const IndexedFrame before = Frame(3, 2, {1, 1, 1, 1, 1, 1});
  const IndexedFrame after = Frame(3, 2, {1, 2, 1, 1, 1, 3});
  // The area covers columns 1 and 2 of both rows, where the later frame holds 2, 1 and 1, 3. The
  // two ones equal the earlier frame and become the mark 9, while 2 and 3 are kept.
  EXPECT_EQ(Patch(before, after, {1, 0, 2, 2}, 9), (std::vector<std::uint8_t>{2, 9, 9, 3}));
}

class OutputDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rosefall-output-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Counts whatever lies directly in the folder under any name, so a temporary file left beside
  // the target shows up too.
  [[nodiscard]] std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

// Closes the descriptor itself, so the caller must have given up ownership of it first; that is
// why the tests pass the result of ReleaseDescriptor.
void WriteAll(int descriptor, const std::string& text) {
  ASSERT_EQ(::write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(descriptor);
}

// The inner block matters: its end destroys the PendingFile without a Commit, and the second count
// is taken after that.
TEST_F(OutputDir, AFileNotCommittedLeavesNothingBehind) {
  {
    PendingFile file((dir_ / "out.gif").string());
    WriteAll(file.ReleaseDescriptor(), "half");
    EXPECT_EQ(Entries(), 1U);
  }
  EXPECT_EQ(Entries(), 0U);
}

TEST_F(OutputDir, ACommittedFileTakesTheTargetsNameAndReplacesAnOldOne) {
  const fs::path target = dir_ / "out.gif";
  // The temporary stream is closed at the end of this statement, so the old contents are on disk
  // before the pending file is made.
  std::ofstream(target) << "old";
  {
    PendingFile file(target.string());
    WriteAll(file.ReleaseDescriptor(), "new");
    file.Commit();
  }
  EXPECT_EQ(Entries(), 1U);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// The two targets fail at different moments. A missing parent folder is noticed by the
// constructor, while a target that is itself a folder gets through construction and fails in
// Commit.
TEST_F(OutputDir, TargetsThatCannotBeWrittenFailNamingTheTarget) {
  const std::string missing = (dir_ / "no-such-folder" / "out.gif").string();
  try {
    PendingFile file(missing);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(missing), std::string::npos) << failure.what();
  }
  fs::create_directory(dir_ / "a-folder");
  PendingFile onto_folder((dir_ / "a-folder").string());
  EXPECT_THROW(onto_folder.Commit(), Failure);
}

}  // namespace
}  // namespace preview
