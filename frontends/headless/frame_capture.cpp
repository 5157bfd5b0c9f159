// SPDX-License-Identifier: MIT
#include "frontends/headless/frame_capture.h"

#include <cstring>

namespace {

struct Masks {
  uint32_t red, green, blue;
};

// The usual desktop formats: RGB565 at 16 bits, packed BGR bytes at 24, XRGB at 32.
Masks MasksFor(int depth) {
  if (depth == 16) return {0xF800, 0x07E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

// Widens the masked channel to 8 bits, repeating its top bits into the low ones.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const uint32_t value = (pixel & mask) >> shift;
  uint32_t wide = value << (8 - bits);
  for (int filled = bits; filled < 8; filled += bits) wide |= wide >> bits;
  return static_cast<uint8_t>(wide & 0xFF);
}

}  // namespace

void PrepareCapture(VideoDisplay& display, int depth) {
  CaptureFrame(display, depth);
}

RgbFrame CaptureFrame(VideoDisplay& display, int depth) {
  RgbFrame result;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return result;
  FrameInfo info;
  info.size = kFrameInfoSize;
  if (!display.GetFrameInfo(&info)) return result;

  const int bytes = depth / 8;
  const int width = static_cast<int>(info.width);
  const int height = static_cast<int>(info.height);
  const int pitch = width * bytes;
  std::vector<uint8_t> frame(static_cast<size_t>(pitch) * height, 0);

  const Masks masks = MasksFor(depth);
  PixelLayout layout{};
  if (depth == 8) {
    // Index 16 is colour 0 shown on a backdrop of 0: black, like colour 1.
    for (int i = 0; i <= 16; ++i)
      display.SetColorMapEntry(static_cast<int8_t>(i), static_cast<uint8_t>(i));
  } else {
    layout = MakePixelLayout(depth, masks.red, masks.green, masks.blue);
  }
  if (!display.Render(frame.data(), static_cast<uint8_t>(depth), pitch, &layout)) return result;

  result.width = width;
  result.height = height;
  result.rgb.resize(static_cast<size_t>(width) * height * 3);
  uint8_t* out = result.rgb.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = frame.data() + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x, out += 3) {
      const uint8_t* p = row + x * bytes;
      uint32_t pixel = 0;
      if (depth == 8) {
        const uint8_t index = p[0];
        const uint32_t colour = info.palette[index < info.paletteCount ? index : 0];
        out[0] = static_cast<uint8_t>(colour >> 16);
        out[1] = static_cast<uint8_t>(colour >> 8);
        out[2] = static_cast<uint8_t>(colour);
        continue;
      }
      std::memcpy(&pixel, p, static_cast<size_t>(bytes));  // little-endian host pixels
      out[0] = Channel(pixel, masks.red);
      out[1] = Channel(pixel, masks.green);
      out[2] = Channel(pixel, masks.blue);
    }
  }
  return result;
}
