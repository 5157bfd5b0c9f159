// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

// Where a sound chip's counters stand against the CPU's cycles. Both chips step them every
// 16 CPU cycles (the SN76489A divides the CPU's clock by 16; the AY-3-8910 runs at half of
// it and divides by 8), from wherever they were last brought up to date.
struct ChipTicks {
  static constexpr uint32_t kCyclesPerTick = 16;

  // The steps a run brings: step k (from 1) comes at firstStep + (k - 1) x kCyclesPerTick.
  struct Run {
    uint32_t firstStep = 0;
    uint32_t steps = 0;
  };

  // Counts up to `now`. Nothing when `now` is not past the cycle counted to: a counter that
  // went back without a rebase is taken from there.
  std::optional<Run> RunTo(uint32_t now) {
    const uint32_t elapsed = now - lastCycle;
    if (static_cast<int32_t>(elapsed) <= 0) {
      lastCycle = now;
      return std::nullopt;
    }
    const Run run{lastCycle + (kCyclesPerTick - phase), (phase + elapsed) / kCyclesPerTick};
    phase = (phase + elapsed) % kCyclesPerTick;
    lastCycle = now;
    return run;
  }

  // The cycle counted to, and how far past the last step it is.
  uint32_t lastCycle = 0;
  uint32_t phase = 0;
};
