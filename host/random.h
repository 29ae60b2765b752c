// The host's random generator, the one the program runs on.
#pragma once

#include <cstdint>
#include <functional>

#include "host/host.h"

namespace host {

// A small, fast generator (xoshiro128+-style state, splitmix64 seeding). A draw
// keeps the top 24 bits of the next value and scales them by 2^-24, so every draw
// is a float exactly representable in [0, 1): the largest is 1 - 2^-24, never 1.
class ClockRandom final : public Random {
 public:
  using SeedSource = std::function<std::uint64_t()>;

  // The seed source is the clock unless a caller (the preview's --seed) fixes it.
  explicit ClockRandom(SeedSource seed_source = ClockSeed);

  void Reseed() override;
  Single Draw() override;

  static std::uint64_t ClockSeed();

 private:
  void Seed(std::uint64_t seed);
  std::uint32_t Next();

  SeedSource seed_source_;
  std::uint32_t state_[4] = {};
};

}  // namespace host
