// SPDX-License-Identifier: MIT
// The host-facing side of the video processor: the frame it draws, the chip's 16 colours,
// the description of a host pixel format, and the three operations the host display uses.
//
// Rendering a frame at a depth (what the host display and the headless runner do):
//   1. GetFrameInfo with `size` set to kFrameInfoSize: the frame is 272 x 208 pixels, the
//      picture sits inside an 8-pixel border, and `palette` holds the 16 colours (the
//      console's video standard's).
//   2. At 8 bits per pixel, SetColorMapEntry(i, pixel) for i = 0..15 (and 16, the value
//      colour 0 takes when the backdrop is 0 as well) with the host's palette indices; colour
//      0 is drawn with the backdrop's entry, whatever entry 0 holds. At 16,
//      24 or 32 bits per pixel, build a PixelLayout from the format's channel masks with
//      MakePixelLayout; 24 bits always stores the bytes blue, green, red.
//   3. Render(buffer, depth, pitch, &layout) into a buffer of at least 208 rows of 272
//      pixels at that depth. Every pixel of the frame is written, the border in the
//      backdrop colour.
// The layout is taken only when the depth changes; a later call at the same depth keeps
// the layout it was first given.
#pragma once

#include <array>
#include <cstdint>

struct FrameInfo {
  uint32_t size = 0;  // the caller's record size before the call; kFrameInfoSize after
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t border = 0;
  const uint32_t* palette = nullptr;  // kPaletteCount entries of 0x00RRGGBB
  uint32_t paletteCount = 0;
};

inline constexpr uint32_t kFrameInfoSize = sizeof(FrameInfo);
inline constexpr uint32_t kFrameWidth = 272;
inline constexpr uint32_t kFrameHeight = 208;
inline constexpr uint32_t kFrameBorder = 8;
inline constexpr uint32_t kPaletteCount = 16;

// The chip's colours as 0x00RRGGBB; entry 0 (transparent) stands for the backdrop.
inline constexpr std::array<uint32_t, kPaletteCount> kPalette = {
    0x000000, 0x000000, 0x20C020, 0x60E060, 0x2020E0, 0x4060E0, 0xA02020, 0x40C0E0,
    0xE02020, 0xE06060, 0xC0C020, 0xC0C080, 0x208020, 0xC040A0, 0xA0A0A0, 0xE0E0E0,
};

// The TMS9929A's colours (the PAL console's chip, which puts out luminance and colour
// differences rather than a composite signal): the data manual's levels as MAME's tms9929a
// device turns them into RGB. Entry 0 again stands for the backdrop.
inline constexpr std::array<uint32_t, kPaletteCount> kPalPalette = {
    0x000000, 0x000000, 0x21C842, 0x5EDC78, 0x5455ED, 0x7D76FC, 0xD4524D, 0x42EBF5,
    0xFC5554, 0xFF7978, 0xD4C154, 0xE6CE80, 0x21B03B, 0xC95BBA, 0xCCCCCC, 0xFFFFFF,
};

// A 16, 24 or 32-bit host pixel format. Each triple is ordered blue, green, red. The
// renderers use only the shifts and, at 16 bits per pixel, the losses (right shifts that
// take an 8-bit channel value down to the channel's width).
struct PixelLayout {
  uint8_t blueMax = 0, greenMax = 0, redMax = 0;
  uint8_t blueShift = 0, greenShift = 0, redShift = 0;
  uint8_t blueLoss = 0, greenLoss = 0, redLoss = 0;
};

// The layout of a format with these channel masks; all zero below 16 bits per pixel.
PixelLayout MakePixelLayout(int bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                            uint32_t blueMask);

class VideoDisplay {
 public:
  // Sets the 8-bit host pixel value of colour `index` (0-15, or 16 for colour 0 on a
  // backdrop of 0); other indices are refused.
  virtual bool SetColorMapEntry(int8_t index, uint8_t value) = 0;
  // False for a null record or one whose `size` is below kFrameInfoSize.
  virtual bool GetFrameInfo(FrameInfo* info) const = 0;
  // Puts the last finished frame into `frame` (the top left pixel; rows `pitch` bytes
  // apart, which may be negative) at `depth`: as the chip drew it line by line when it ran
  // at that depth the whole frame, otherwise (the first frame at a depth, a chip without
  // its raster) the current screen drawn whole. False, drawing nothing, for a depth other
  // than 8, 16, 24 or 32 or a missing layout at 16-32 bits.
  virtual bool Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) = 0;

 protected:
  ~VideoDisplay() = default;
};
