// The recorder's file, read back the way a viewer plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gif_reader.h"
#include "tools/preview/frame_timing.h"
#include "tools/preview/options.h"
#include "tools/preview/recorder.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// Tall enough at 15 twips a pixel for both pictures to show whole, with rain around them.
constexpr Recording kRecording{.width = 560, .height = 600, .twips_per_pixel = 15.0, .frames = 40, .seed = 7};

// Every instance in one process uses the same folder, and the destructor removes it whole, so only
// one may be alive at a time. The tests below keep to that: the shared fixture deletes its folder
// when its suite ends, before the next suite makes one.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("rosefall-preview-test-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Opened in binary so that the comparison of two recordings sees the bytes exactly as written.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Passes no progress callback, and returns the path so that the call can be nested inside ReadGif
// or Bytes.
std::string Record(const TempDir& dir, const Recording& recording, const std::string& name) {
  const std::string path = dir.File(name);
  RecordGif(recording, path, nullptr);
  return path;
}

// Recording and decoding 40 full frames is slow, so it is done once for the whole suite. The tests
// share the result and get it only as a const reference, so none can change what another sees.
class RecordedFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    gif_ = new testing::DecodedGif(testing::ReadGif(Record(*dir_, kRecording, "scene.gif")));
  }
  static void TearDownTestSuite() {
    delete gif_;
    delete dir_;
  }
  static const testing::DecodedGif& gif() { return *gif_; }

 private:
  static inline TempDir* dir_ = nullptr;
  static inline testing::DecodedGif* gif_ = nullptr;
};

TEST_F(RecordedFile, IsALoopingGif89aOfTheScreenSizeWithOneColourTable) {
  EXPECT_EQ(gif().signature, "GIF89a");
  EXPECT_EQ(gif().width, kRecording.width);
  EXPECT_EQ(gif().height, kRecording.height);
  EXPECT_GT(gif().global_colours, 2);
  EXPECT_FALSE(gif().has_local_tables);
  EXPECT_TRUE(gif().loops_forever);
}

// The first frame must cover the whole screen with no transparent colour, since there is nothing
// beneath it to show through. Later frames may be smaller patches, which works only if each frame
// is left in place when the next is drawn; hence the check of the disposal.
TEST_F(RecordedFile, HasOneFrameForEveryTwoTicks) {
  ASSERT_EQ(static_cast<int>(gif().frames.size()), kRecording.frames);
  const testing::DecodedFrame& first = gif().frames.front();
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.top, 0);
  EXPECT_EQ(first.width, kRecording.width);
  EXPECT_EQ(first.height, kRecording.height);
  EXPECT_EQ(first.transparent, NO_TRANSPARENT_COLOR);
  for (const testing::DecodedFrame& frame : gif().frames) EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
}

// Browsers play delays under 2 cs at 10, so every delay must be at least that.
TEST_F(RecordedFile, DelaysAreBrowserSafeAndAddUpToTheRecordedTime) {
  int total = 0;
  for (const testing::DecodedFrame& frame : gif().frames) {
    EXPECT_TRUE(frame.delay_cs == 3 || frame.delay_cs == 4) << frame.delay_cs;
    total += frame.delay_cs;
  }
  // At 3.125 cs a frame, 40 frames are 125 cs, so the 2 percent allowed is 2.5 cs. The cast keeps
  // the division from dropping the fraction.
  const double recorded_cs = kRecording.frames * static_cast<double>(kFramePeriod) / kCentisecond;
  EXPECT_LE(std::abs(total - recorded_cs), 0.02 * recorded_cs);
}

// Played back, every frame is exactly the screen the scene showed at that moment.
TEST_F(RecordedFile, PlaysBackAsTheSceneItself) {
  // The scene is played a second time from the same Recording. Its seed makes both runs show the
  // same drops, so the decoded screens can be compared pixel for pixel.
  std::vector<std::vector<host::Colour>> scene;
  // The span is only a view of the pixels during the callback, so each screen is copied into a
  // vector of its own.
  PlayScene(kRecording,
            [&](std::span<const host::Colour> pixels) { scene.emplace_back(pixels.begin(), pixels.end()); });
  ASSERT_EQ(gif().screens.size(), scene.size());
  // Compared inside EXPECT_TRUE so that a failure names the frame and does not print two whole
  // screens of colours.
  for (std::size_t i = 0; i < scene.size(); ++i) EXPECT_TRUE(gif().screens[i] == scene[i]) << "frame " << i;
  // The rain moved: the recording is not one still picture.
  EXPECT_NE(scene.front(), scene.back());
}

// From the command line to the file: the length asked for is what plays.
TEST(Recording, PlaysForTheSecondsAskedForAtTheSizeAndDpiAskedFor) {
  const TempDir dir;
  const struct {
    std::vector<std::string_view> args;
    int width, height, frames;
    double twips_per_pixel;
  } cases[] = {
      {{"a.gif", "--size", "320x200", "--seconds", "0.5", "--seed", "1"}, 320, 200, 16, 15.0},
      {{"a.gif", "--size", "64x48", "--seconds", "2", "--dpi", "120"}, 64, 48, 64, 12.0},
  };
  for (const auto& c : cases) {
    // The 99 stands in for the clock's seed and is used by the second row, which gives none.
    // std::get throws if the command line was refused, which fails the test. Twips per pixel are
    // 1440 divided by the dpi: 15 at the default 96 and 12 at 120.
    const Recording recording = RecordingFor(std::get<Options>(ParseOptions(c.args)), 99);
    EXPECT_EQ(recording.twips_per_pixel, c.twips_per_pixel);
    const testing::DecodedGif gif = testing::ReadGif(Record(dir, recording, "a.gif"));
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    ASSERT_EQ(static_cast<int>(gif.frames.size()), c.frames);
    int total_cs = 0;
    for (const testing::DecodedFrame& frame : gif.frames) total_cs += frame.delay_cs;
    // Index 4 is the value after --seconds in both rows, so a new row must keep its arguments in
    // that order. For "0.5" this gives 50 cs, with 1 cs of tolerance.
    const double asked_cs = std::stod(std::string(c.args[4])) * 100.0;
    EXPECT_LE(std::abs(total_cs - asked_cs), 0.02 * asked_cs) << total_cs << " cs";
  }
}

TEST(Recording, TakesTheSeedGivenElseTheClocks) {
  // The 99 is the fallback seed, chosen to differ from the 5 on the command line so that the
  // result shows which of the two was taken.
  const auto seed = [](std::vector<std::string_view> args) {
    return RecordingFor(std::get<Options>(ParseOptions(args)), 99).seed;
  };
  EXPECT_EQ(seed({"a.gif", "--seed", "5"}), 5U);
  EXPECT_EQ(seed({"a.gif"}), 99U);
}

// Equal bytes mean that nothing but the Recording, such as the time or the file's name, finds its
// way into the output.
TEST(Recording, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  const TempDir dir;
  Recording other = kRecording;
  other.seed = kRecording.seed + 1;
  const std::string first = Bytes(Record(dir, kRecording, "first.gif"));
  EXPECT_EQ(first, Bytes(Record(dir, kRecording, "again.gif")));
  EXPECT_NE(first, Bytes(Record(dir, other, "other.gif")));
}

TEST(Recording, ReportsProgressForEveryFrameInOrder) {
  const TempDir dir;
  std::vector<int> done;
  RecordGif(kRecording, dir.File("progress.gif"), [&](int frames_done, int frames) {
    EXPECT_EQ(frames, kRecording.frames);
    done.push_back(frames_done);
  });
  ASSERT_EQ(static_cast<int>(done.size()), kRecording.frames);
  // The count reported includes the frame just finished: it starts at 1 and ends at the total, 40,
  // with no step skipped or repeated.
  for (std::size_t i = 0; i < done.size(); ++i) EXPECT_EQ(done[i], static_cast<int>(i) + 1);
}

}  // namespace
}  // namespace preview
