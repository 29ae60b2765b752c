// The rain field: one record per drop, spread over four parallel tables, and the
// two routines that fill and animate them.
#pragma once

#include <array>
#include <cstdint>

#include "host/host.h"

namespace rain {

// SeedDrops fills drops 1 to 500; RainTick animates only drops 1 to 50. Entry 0 of
// every table exists and is never touched: drops are numbered from 1.
constexpr int SeededDrops = 500;
constexpr int AnimatedDrops = 50;
constexpr std::size_t kTableSize = SeededDrops + 1;

// Positions, steps and radii are whole numbers of twips. Positions are held in
// single precision, which holds such whole numbers exactly below 2^24; the step
// and the radius are 16-bit integers. Every entry starts at 0.
struct DropTables {
  std::array<float, kTableSize> DropX{};            // centre, from the left edge
  std::array<float, kTableSize> DropY{};            // centre, from the top edge, downward
  std::array<std::int16_t, kTableSize> DropStep{};  // fall per tick
  std::array<std::int16_t, kTableSize> DropSize{};  // radius, 0 to 16
};

// The windows the routines work on: the one whose event runs them, and the
// global reference Form1 through which they read the window's size. In the
// program both are the one window.
struct RainWindows {
  host::Window& self;
  host::Window& form1;
};

// On activation: one reseed from the clock, then drops 1 to 500 get positions
// spread over the window, a step and a radius. Draws nothing.
void SeedDrops(DropTables& tables, host::Window& form1, host::Random& random);

// On each tick: for drops 1 to 50 in turn, erase the outline in BackColor, fall by
// the step, wrap to the top at a new random x on reaching the height, draw again.
void RainTick(DropTables& tables, RainWindows windows, host::Random& random);

}  // namespace rain
