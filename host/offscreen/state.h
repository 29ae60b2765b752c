// The offscreen host's inner state, shared by its window services and its events.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "host/common/dispatch.h"
#include "host/common/image.h"
#include "host/description.h"
#include "host/offscreen/offscreen.h"

namespace host::offscreen {

struct State;

// A failure waiting for its turn.
struct PendingFailure {
  int successes_left = 0;
  Status status = kStatusFailed;
};

class OffscreenWindow final : public Window {
 public:
  explicit OffscreenWindow(State& state) : state_(state) {}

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

struct Panel {
  const PanelSettings* settings = nullptr;
  Image picture;
  PixelRect place;
};

struct State {
  State(const Project& p, Config c, std::unique_ptr<Random> inner)
      : project(p), config(c), window(*this), random(*this, std::move(inner)) {}

  // The status the next call of a window operation reports.
  Status Consume(Call call);
  // Builds the record only when records are kept: drawing is the hot path.
  template <class MakeRecord>
  void Note(MakeRecord&& make) {
    if (config.record) records.push_back(make());
  }
  Colour Resolve(Colour colour) const;
  void PaintPanel(const Panel& panel, PixelRect area);
  void Stop(const Delivery& delivery);
  void Deliver(Event event);

  Project project;  // a copy: it is two pointers, and a caller may pass a temporary
  Config config;
  OffscreenWindow window;
  RecordingRandom random;
  std::unique_ptr<Form> form;
  std::vector<Panel> panels;
  std::vector<PixelRect> cutouts;
  std::vector<Colour> pixels;
  std::optional<TickSchedule> schedule;
  Nanos now = 0;
  std::int64_t ticks = 0;
  bool running = false;
  int exit_status = 0;
  std::string error_line;
  std::vector<Record> records;
  std::array<std::optional<PendingFailure>, 6> failures;
};

}  // namespace host::offscreen
