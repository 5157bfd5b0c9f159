// SPDX-License-Identifier: MIT
#include "core/video/access_windows.h"

#include <array>
#include <span>

namespace {

// Ticks of each window in a line (see the header for where they come from).
constexpr std::array<uint16_t, 19> kGraphicsWindows = {
    4, 12, 20, 28, 116, 124, 132, 140, 220, 348, 476, 604, 732, 860, 988, 1116, 1236, 1244, 1364,
};

constexpr std::array<uint16_t, 51> kMulticolorWindows = {
    4,   12,  20,  28,  116, 124, 132,  140,  220,  228,  260,  292,  324,  348,  356,  388,  420,
    452, 476, 484, 516, 548, 580, 604,  612,  644,  676,  708,  732,  740,  772,  804,  836,  860,
    868, 900, 932, 964, 988, 996, 1028, 1060, 1092, 1116, 1124, 1156, 1188, 1220, 1236, 1244, 1364,
};

// Every 8 ticks outside the picture's fetches, every 24 over it.
constexpr std::array<uint16_t, 91> kTextWindows = [] {
  std::array<uint16_t, 91> windows{};
  size_t n = 0;
  for (uint16_t t = 4; t <= 228; t += 8) windows[n++] = t;
  for (uint16_t t = 244; t <= 1180; t += 24) windows[n++] = t;
  for (uint16_t t = 1196; t <= 1364; t += 8) windows[n++] = t;
  return windows;
}();

std::span<const uint16_t> WindowsOf(AccessPattern pattern) {
  switch (pattern) {
    case AccessPattern::Multicolor: return kMulticolorWindows;
    case AccessPattern::Text: return kTextWindows;
    case AccessPattern::Graphics: break;
  }
  return kGraphicsWindows;
}

}  // namespace

uint32_t NextAccessWindow(AccessPattern pattern, uint32_t tick, bool nextIsPicture) {
  const std::span<const uint16_t> windows = WindowsOf(pattern);
  for (const uint16_t window : windows) {
    if (window >= tick) return window;
  }
  if (!nextIsPicture) return tick;
  // Past the line's last window (the delay can take an access there): the next line's.
  const uint32_t onNext = tick > kLineTicks ? tick - kLineTicks : 0;
  for (const uint16_t window : windows) {
    if (window >= onNext) return kLineTicks + window;
  }
  return 2 * kLineTicks + windows.front();
}
