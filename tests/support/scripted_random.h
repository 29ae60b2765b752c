// A generator for tests: plays back the given draws in order, then starts over,
// and counts reseeds.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/host.h"

namespace testing_support {

class ScriptedRandom final : public host::Random {
 public:
  explicit ScriptedRandom(std::vector<host::Single> draws) : draws_(std::move(draws)) {}
  void Reseed() override { ++reseeds_; }
  host::Single Draw() override {
    const host::Single value = draws_.empty() ? 0.0F : draws_[taken_ % draws_.size()];
    ++taken_;
    return value;
  }

  [[nodiscard]] int reseeds() const { return reseeds_; }
  [[nodiscard]] std::size_t draws_taken() const { return taken_; }

 private:
  std::vector<host::Single> draws_;
  std::size_t taken_ = 0;
  int reseeds_ = 0;
};

}  // namespace testing_support
