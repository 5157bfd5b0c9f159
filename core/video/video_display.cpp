// SPDX-License-Identifier: MIT
#include "core/video/video_display.h"

namespace {

struct Channel {
  uint8_t max, shift, loss;
};

Channel ChannelOf(uint32_t mask) {
  if (mask == 0) return {0, 0, 2};
  uint8_t shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint8_t max = static_cast<uint8_t>(mask >> shift);
  // A 5-bit channel loses three bits of an 8-bit value; anything else is taken as 6 bits.
  return {max, shift, static_cast<uint8_t>(max == 31 ? 3 : 2)};
}

}  // namespace

PixelLayout MakePixelLayout(int bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                            uint32_t blueMask) {
  if (bitsPerPixel < 16) return {};
  const Channel r = ChannelOf(redMask), g = ChannelOf(greenMask), b = ChannelOf(blueMask);
  return {b.max, g.max, r.max, b.shift, g.shift, r.shift, b.loss, g.loss, r.loss};
}
