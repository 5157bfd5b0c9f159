// SPDX-License-Identifier: MIT
// The chip's raster against the CPU's clock, and the two consoles' figures.
//
// A line is 342 of the chip's pixel clocks, which run at 1.5 times the CPU's clock (both
// come from the same crystal): 228 T-states. The line begins with horizontal sync, as the
// data manual lays it out: sync 26 pixel clocks, blanking and colour burst 24, the left
// border 13, the picture 256 (from T-state 42), the right border 15 and blanking 8.
// Lines 0-191 are the picture; the frame flag is set as line 191 ends, at the start of
// line 192, and the chip's frame is counted from there: the lines 192 to the last (the
// bottom border, vertical blanking and sync, the top border) come first, then the
// picture. NTSC: 262 lines (59,736 T-states, 59.92 frames a second at 3,579,545 Hz);
// PAL: 313 lines (71,364 T-states, 49.70 frames a second at 3,546,895 Hz, the PAL
// console's CPU clock as MAME's PAL ColecoVision gives it).
#pragma once

#include <array>
#include <cstdint>

enum class VideoStandard : uint8_t { Ntsc = 0, Pal = 1 };

inline constexpr uint32_t kLineCycles = 228;
inline constexpr uint32_t kPictureLines = 192;
// T-state of a line at which the picture begins: a line takes its registers and VRAM as
// they are there (a change before it shows on that line, one after it from the next).
inline constexpr uint32_t kPictureStartCycle = 42;
// The frame's rows: 8 of the top border (the last lines of the chip's frame), the 192
// picture lines, 8 of the bottom border.
inline constexpr int kFrameRows = 208;
inline constexpr int kTopBorderRows = 8;

struct RasterTiming {
  uint32_t lines;
  uint32_t cpuClock;  // Hz
  // From a reset to the first frame flag: MAME's tms9928a device starts its line timer at
  // reset from the screen's position then, which puts the first flag (and the console's
  // first NMI) 57,271 T-states after the reset on the NTSC console; the PAL screen has 24
  // more lines of top border before the picture (64 against 40), so 24 lines later there.
  uint32_t resetToFlag;
  constexpr uint32_t FrameCycles() const { return lines * kLineCycles; }
};

inline constexpr RasterTiming kNtscTiming{262, 3'579'545, 57'271};
inline constexpr RasterTiming kPalTiming{313, 3'546'895, 57'271 + 24 * kLineCycles};

inline constexpr const RasterTiming& TimingOf(VideoStandard standard) {
  return standard == VideoStandard::Pal ? kPalTiming : kNtscTiming;
}
