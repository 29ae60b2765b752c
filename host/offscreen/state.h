// The offscreen host's inner state: a plain pixel buffer standing for the
// window system, the session that runs the program on it, and the records and
// injected failures that tests ask for.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/common/session.h"
#include "host/offscreen/offscreen.h"

namespace host::offscreen {

struct State;

// A failure waiting for its turn.
struct PendingFailure {
  int successes_left = 0;
  Status status = kStatusFailed;
};

// The window system of this host: a buffer that shows what is painted into it.
class BufferSink final : public Sink {
 public:
  explicit BufferSink(State& state) : state_(state) {}
  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override;
  void Report(std::string_view /*line*/) override {}  // kept in the session's error line
  [[nodiscard]] Colour SystemColour(int index) override;

 private:
  State& state_;
};

// The session's window services with every call recorded, and failures
// injected where a test asks for them.
class RecordingWindow final : public Window {
 public:
  explicit RecordingWindow(State& state) : state_(state) {}

 protected:
  Status ReadWidth(Single& out) override;
  Status ReadHeight(Single& out) override;
  Status ReadBackColor(Colour& out) override;
  Status DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start, Single end,
                    Single aspect) override;

 private:
  State& state_;
};

// Passes the draws of the real generator through, keeping a record of them.
class RecordingRandom final : public Random {
 public:
  RecordingRandom(State& state, std::unique_ptr<Random> inner) : state_(state), inner_(std::move(inner)) {}
  void Reseed() override;
  Single Draw() override;

 private:
  State& state_;
  std::unique_ptr<Random> inner_;
};

struct State {
  State(const Project& project, Config c, std::unique_ptr<Random> inner)
      : config(c),
        sink(*this),
        session(project, sink, {c.width, c.height, c.twips_per_pixel}),
        window(*this),
        random(*this, std::move(inner)) {}

  // The status the next call of a window operation reports.
  Status Consume(Call call);
  // Builds the record only when records are kept: drawing is the hot path.
  template <class MakeRecord>
  void Note(MakeRecord&& make) {
    if (config.record) records.push_back(make());
  }
  // What the window system shows in the area without the program: BackColor,
  // and the panels' faces.
  void Refill(PixelRect area);

  Config config;
  BufferSink sink;
  Session session;
  RecordingWindow window;
  RecordingRandom random;
  std::vector<Colour> pixels;
  Nanos now = 0;
  std::vector<Record> records;
  std::array<std::optional<PendingFailure>, 6> failures;
};

}  // namespace host::offscreen
