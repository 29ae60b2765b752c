// A window for the rain field's tests: it answers reads with settable values,
// records every call in order and can fail any one of them. LoggedRandom adds the
// generator's reseeds and draws to the same log, so their order shows too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace testing_support {

struct WindowCall {
  std::string op;  // "Width", "Height", "BackColor", "Circle", "Reseed" or "Draw"
  std::int32_t flags = 0;
  float x = 0;
  float y = 0;
  float radius = 0;
  host::Colour colour = 0;

  friend bool operator==(const WindowCall&, const WindowCall&) = default;
};

class FakeWindow final : public host::Window {
 public:
  float width = 28800;   // 1920 pixels at 15 twips a pixel
  float height = 16200;  // 1080 pixels
  host::Colour back_color = 0x000000;
  std::vector<WindowCall> calls;
  // The call with this index (0-based, counting every entry of the log) fails.
  std::optional<std::size_t> fail_at;
  // Runs before each window call is answered, so a test can change the window meanwhile.
  std::function<void(FakeWindow&)> before_call;

  void Log(const std::string& op) { calls.push_back({op}); }

  [[nodiscard]] std::size_t Count(const std::string& op) const {
    std::size_t n = 0;
    for (const WindowCall& call : calls) n += call.op == op ? 1 : 0;
    return n;
  }

 protected:
  host::Status ReadWidth(float& out) override { return Answer({"Width"}, width, out); }
  host::Status ReadHeight(float& out) override { return Answer({"Height"}, height, out); }
  host::Status ReadBackColor(host::Colour& out) override { return Answer({"BackColor"}, back_color, out); }
  host::Status DrawCircle(std::int32_t flags, float x, float y, float radius, host::Colour colour, float /*start*/,
                          float /*end*/, float /*aspect*/) override {
    const int none = 0;
    int unused = 0;
    return Answer({"Circle", flags, x, y, radius, colour}, none, unused);
  }

 private:
  template <class T>
  host::Status Answer(const WindowCall& call, const T& value, T& out) {
    if (before_call) before_call(*this);
    const bool fail = fail_at && *fail_at == calls.size();
    calls.push_back(call);
    if (fail) return host::kStatusFailed;
    out = value;
    return host::kStatusOk;
  }
};

// Plays back the given draws (then 0.5 forever), logging each use in the window's log.
class LoggedRandom final : public host::Random {
 public:
  LoggedRandom(FakeWindow& log, std::vector<float> draws) : log_(log), draws_(std::move(draws)) {}
  void Reseed() override { log_.Log("Reseed"); }
  float Draw() override {
    log_.Log("Draw");
    return next_ < draws_.size() ? draws_[next_++] : 0.5F;
  }

 private:
  FakeWindow& log_;
  std::vector<float> draws_;
  std::size_t next_ = 0;
};

}  // namespace testing_support
