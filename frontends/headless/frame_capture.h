// SPDX-License-Identifier: MIT
// Renders the video processor's current frame at a host depth and turns it into RGB, as a
// screenshot of what a display of that depth would show.
#pragma once

#include <cstdint>
#include <vector>

#include "core/video/video_display.h"

struct RgbFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, rows top to bottom
};

// Empty frame (width 0) when the depth is not 8, 16, 24 or 32.
RgbFrame CaptureFrame(VideoDisplay& display, int depth);
// Sets the display up for CaptureFrame at `depth` (its format and colour map), so that the
// chip draws the frames that will be captured at that depth as they go.
void PrepareCapture(VideoDisplay& display, int depth);
