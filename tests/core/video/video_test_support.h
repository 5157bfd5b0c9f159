// SPDX-License-Identifier: MIT
// Drives a VideoProcessor through its ports the way a program does, and reads pixels back
// from a frame buffer at any depth.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/video/video_processor.h"

namespace video_test {

constexpr int kData = 0xBE;
constexpr int kControl = 0xBF;

inline void Control(VideoProcessor& vdp, uint8_t first, uint8_t second) {
  vdp.WritePort(kControl, first);
  vdp.WritePort(kControl, second);
}
inline void SetRegister(VideoProcessor& vdp, int r, uint8_t value) {
  Control(vdp, value, static_cast<uint8_t>(0x80 | r));
}
inline void SetWriteAddress(VideoProcessor& vdp, uint16_t address) {
  Control(vdp, static_cast<uint8_t>(address), static_cast<uint8_t>(0x40 | (address >> 8)));
}
inline void SetReadAddress(VideoProcessor& vdp, uint16_t address) {
  Control(vdp, static_cast<uint8_t>(address), static_cast<uint8_t>((address >> 8) & 0x3F));
}
inline void Poke(VideoProcessor& vdp, uint16_t address, std::initializer_list<uint8_t> bytes) {
  SetWriteAddress(vdp, address);
  for (uint8_t b : bytes) vdp.WritePort(kData, b);
}
inline void Fill(VideoProcessor& vdp, uint16_t address, int count, uint8_t value) {
  SetWriteAddress(vdp, address);
  for (int i = 0; i < count; ++i) vdp.WritePort(kData, value);
}

// The chip's colours as 0x00RRGGBB, index 0 transparent.
constexpr uint32_t kChipColours[16] = {
    0x000000, 0x000000, 0x20C020, 0x60E060, 0x2020E0, 0x4060E0, 0xA02020, 0x40C0E0,
    0xE02020, 0xE06060, 0xC0C020, 0xC0C080, 0x208020, 0xC040A0, 0xA0A0A0, 0xE0E0E0,
};

// The usual host layouts.
inline PixelLayout Layout565() {
  return MakePixelLayout(16, 0xF800, 0x07E0, 0x001F);
}
inline PixelLayout Layout888() {
  return MakePixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF);
}
inline PixelLayout LayoutFor(int depth) {
  return depth == 16 ? Layout565() : Layout888();
}

// What chip colour `rgb` (0x00RRGGBB) must become at 16, 24 or 32 bits with LayoutFor.
inline uint32_t ExpectedPixel(int depth, uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (depth == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  return rgb;  // 24: bytes B, G, R; 32: 0x00RRGGBB
}

// A frame buffer of 272 x 208 pixels at one depth, pre-filled with a marker byte.
class Frame {
 public:
  explicit Frame(int depth, int32_t pitch = 0, uint8_t marker = 0xA5)
      : depth(depth),
        bytesPerPixel(depth / 8),
        pitch(pitch != 0 ? pitch : 272 * (depth / 8)),
        marker(marker),
        bytes(static_cast<size_t>(this->pitch) * 208, marker) {}

  bool Render(VideoProcessor& vdp, const PixelLayout* layout) {
    return vdp.Render(bytes.data(), static_cast<uint8_t>(depth), pitch, layout);
  }

  // The pixel value at frame column x, row y (little-endian at 16, 24 and 32 bits).
  uint32_t At(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytesPerPixel;
    uint32_t value = 0;
    for (int i = 0; i < bytesPerPixel; ++i) value |= uint32_t{bytes[at + i]} << (8 * i);
    return value;
  }
  // The value of a pixel never written.
  uint32_t Marker() const {
    uint32_t value = 0;
    for (int i = 0; i < bytesPerPixel; ++i) value |= uint32_t{marker} << (8 * i);
    return value;
  }

  int depth;
  int bytesPerPixel;
  int32_t pitch;
  uint8_t marker;
  std::vector<uint8_t> bytes;
};

// Every pixel of `frame` against `expected`(x, y); reports the first mismatch and the count.
inline testing::AssertionResult FrameMatches(const Frame& frame,
                                             const std::function<uint32_t(int, int)>& expected) {
  int mismatches = 0;
  testing::Message first;
  for (int y = 0; y < 208; ++y) {
    for (int x = 0; x < 272; ++x) {
      const uint32_t want = expected(x, y);
      const uint32_t got = frame.At(x, y);
      if (got != want && mismatches++ == 0) {
        first << "first at (" << x << ", " << y << "): got 0x" << std::hex << got << ", want 0x"
              << want << std::dec;
      }
    }
  }
  if (mismatches == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << mismatches << " pixels differ; " << first;
}

}  // namespace video_test
