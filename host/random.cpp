/*
 * Turns a 64-bit seed into four state words and steps them to produce floats in [0, 1).
 * Construction and Reseed both ask the seed source for a value and pass it to Seed; each Draw then
 * advances the state once through Next.
 */
#include "host/random.h"

#include <chrono>
#include <utility>

namespace host {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31U);
}

std::uint32_t Rotl(std::uint32_t x, unsigned k) { return (x << k) | (x >> (32U - k)); }

}  // namespace

ClockRandom::ClockRandom(SeedSource seed_source) : seed_source_(std::move(seed_source)) { Seed(seed_source_()); }

std::uint64_t ClockRandom::ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void ClockRandom::Reseed() { Seed(seed_source_()); }

void ClockRandom::Seed(std::uint64_t seed) {
  for (std::uint32_t& word : state_) {
    word = static_cast<std::uint32_t>(SplitMix64(seed) >> 32U);
  }
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) {
    state_[0] = 1;  // the all-zero state would only ever give zero
  }
}

// The sum and the shifted word are taken before the state changes; the updates after them use each
// other's results, so their order matters.
std::uint32_t ClockRandom::Next() {
  const std::uint32_t result = state_[0] + state_[3];
  const std::uint32_t t = state_[1] << 9U;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

// A float holds 24 significant bits, so dropping 8 keeps the conversion exact: 0x80000000 becomes
// 8388608, which scales to 0.5.
Single ClockRandom::Draw() {
  constexpr float kScale = 1.0F / 16777216.0F;  // 2^-24
  return static_cast<float>(Next() >> 8U) * kScale;
}

}  // namespace host
