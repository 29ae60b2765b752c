// The host's random generators: the one the program runs on, and one that plays back
// a fixed list of draws for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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

// Plays back the given draws in order, then starts over; counts reseeds.
class ScriptedRandom final : public Random {
 public:
  explicit ScriptedRandom(std::vector<Single> draws);
  void Reseed() override { ++reseeds_; }
  Single Draw() override;

  [[nodiscard]] int reseeds() const { return reseeds_; }
  [[nodiscard]] std::size_t draws_taken() const { return taken_; }

 private:
  std::vector<Single> draws_;
  std::size_t taken_ = 0;
  int reseeds_ = 0;
};

}  // namespace host
