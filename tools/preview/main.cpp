// rosefall-preview: records the animation to an animated GIF, for places where
// the program cannot run (a README, a machine without a display).
// Exit status: 0 done, 1 the file could not be written, 2 bad arguments.
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "host/random.h"
#include "tools/preview/failure.h"
#include "tools/preview/options.h"
#include "tools/preview/recorder.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr const char* kName = "rosefall-preview";

// A line that counts the frames while they encode, on a terminal only, so logs
// and scripts see nothing.
class ProgressLine {
 public:
  ProgressLine() : shown_(isatty(STDERR_FILENO) == 1) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ProgressLine(ProgressLine&&) = delete;
  ProgressLine& operator=(ProgressLine&&) = delete;
  ~ProgressLine() {
    if (shown_ && started_) std::fputs("\r\033[K", stderr);
  }

  void operator()(int done, int frames) {
    if (!shown_) return;
    started_ = true;
    std::fprintf(stderr, "\r%s: encoding frame %d of %d", kName, done, frames);
    std::fflush(stderr);
  }

 private:
  bool shown_;
  bool started_ = false;
};

int Record(const preview::Options& options) {
  const preview::Recording recording = preview::RecordingFor(options, host::ClockRandom::ClockSeed());
  try {
    ProgressLine progress;
    preview::RecordGif(recording, options.out, [&](int done, int frames) { progress(done, frames); });
  } catch (const preview::Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", kName, failure.what());
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: not enough memory for a %dx%d recording\n", kName, options.width, options.height);
    return kExitFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const preview::ParseResult parsed = preview::ParseOptions(args);
  if (std::holds_alternative<preview::HelpWanted>(parsed)) {
    const std::string_view usage = preview::Usage();
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
  }
  if (const auto* error = std::get_if<preview::UsageError>(&parsed)) {
    std::fprintf(stderr, "%s: %s\n", kName, error->message.c_str());
    return kExitUsage;
  }
  return Record(std::get<preview::Options>(parsed));
}
