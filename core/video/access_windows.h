// SPDX-License-Identifier: MIT
// When the chip lets the CPU at VRAM during a picture line: the access windows between its
// own fetches, and the time it takes to serve an access.
//
// The windows are openMSX's measured TMS9918 slots ("VDP VRAM timing", the TMS9918 part),
// in ticks of a sixth of a T-state (1,368 a line, from the start of horizontal sync): with
// the display on, Graphics 1 and 2 leave 19 windows a line (8 of them, one every 21 1/3
// T-states, over the picture), Multicolor 51 and Text 91. openMSX found no difference with
// sprites on or off, and neither does MSXgl's table (29 T-states between accesses are safe
// in Graphics 1, Graphics 2 and Multicolor, 12 in Text), so the windows depend on the mode
// alone. An access is served in the first window at least 28 ticks (4 2/3 T-states) after
// it arrives; one that arrives before the one in front of it was served takes its place.
// Outside the picture lines and with the display off the chip's windows come every two
// pixel clocks, closer than two port accesses can follow each other, so there is no limit
// there.
#pragma once

#include <cstdint>

enum class AccessPattern : uint8_t { Graphics, Multicolor, Text };

inline constexpr uint32_t kTicksPerCycle = 6;
inline constexpr uint32_t kLineTicks = 1368;
inline constexpr uint32_t kAccessDelayTicks = 28;

// The tick (from the start of the line, up to two lines on when the rest of this one has
// no window) of the first window at or after `tick` of a picture line; `nextIsPicture`
// says whether the next line is one too (if not, its windows are unlimited).
uint32_t NextAccessWindow(AccessPattern pattern, uint32_t tick, bool nextIsPicture);
