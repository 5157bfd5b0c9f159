// Sprite drawing, the last step of the Graphics1, Graphics2 and Multicolor renderers, and
// the sprite helpers it shares with the collision check.
#pragma once

#include <cstdint>

#include "video/pixel_writers.h"
#include "video/video_processor.h"

namespace video_detail {

inline constexpr int kMaxSprites = 32;
inline constexpr uint8_t kSpriteListEnd = 208;
inline constexpr uint8_t kEarlyClock = 0x80;
inline constexpr int kPictureWidth = 256;
inline constexpr int kPictureHeight = 192;

struct SpriteAttributes {
  uint8_t y;
  uint8_t x;
  uint8_t name;
  uint8_t flags;  // 0x80 early clock, 0x0F colour
  int Colour() const { return flags & 0x0F; }
};

inline SpriteAttributes GetSprite(const VideoProcessor& video, int k) {
  const uint32_t at = video.GetSpriteAttrTable() + 4u * static_cast<uint32_t>(k);
  return {video.PeekVram(at), video.PeekVram(at + 1), video.PeekVram(at + 2),
          video.PeekVram(at + 3)};
}

// Entries before the first Y of 208, at most 32.
inline int CountSprites(const VideoProcessor& video) {
  int n = 0;
  while (n < kMaxSprites && GetSprite(video, n).y != kSpriteListEnd) ++n;
  return n;
}

inline int SpriteSize(const VideoProcessor& video) {
  return video.HasLargeSprites() ? 16 : 8;
}

// Where a sprite's pattern starts; 16 x 16 sprites ignore the low two name bits.
inline uint32_t SpritePatternAddress(const VideoProcessor& video, uint8_t name, int size) {
  const uint32_t first = size == 8 ? name : name & 0xFCu;
  return (video.GetSpritePatternTable() + 8u * first) & VideoProcessor::kAddressMask;
}

// Row r of a sprite's pattern, column 0 in the top bit: 8 bits for 8 x 8 sprites, 16 bits
// (left half from the first 16 bytes, right half from the next 16) for 16 x 16.
inline uint32_t SpriteRow(const VideoProcessor& video, uint8_t name, int size, int r) {
  const uint32_t pattern = SpritePatternAddress(video, name, size) + static_cast<uint32_t>(r);
  if (size == 8) return video.PeekVram(pattern);
  return (static_cast<uint32_t>(video.PeekVram(pattern)) << 8) | video.PeekVram(pattern + 16);
}

// Eight columns of a sprite row; clear bits keep what is under them.
template <class W>
inline void PutSpriteByte(uint8_t* at, uint8_t bits, const typename W::Pixel& pixel) {
  if (bits == 0xFF) {
    W::PutEight(at, pixel);
  } else if (bits != 0) {
    W::PutSetBits(at, bits, pixel);
  }
}

template <class W>
void DrawSprites(const VideoProcessor& video, const W& writer, uint8_t* frame, int32_t pitch) {
  const int n = CountSprites(video);
  const int size = SpriteSize(video);
  // The last sprite first, so that a lower-numbered sprite ends on top.
  for (int k = n - 1; k >= 0; --k) {
    const SpriteAttributes s = GetSprite(video, k);
    const int x = s.x - ((s.flags & kEarlyClock) ? 32 : 0);
    // A sprite crossing the left or right edge of the picture is not drawn at all.
    if (x < 0 || x > kPictureWidth - size || s.Colour() == 0) continue;
    const auto& pixel = writer.Colour(s.Colour());

    // Y is the line above the sprite; values near 255 put its top above the picture.
    const int t = (s.y + 1) & 0xFF;
    int firstRow = 0;
    int line = t;
    int rows = 0;
    if (t < kPictureHeight) {
      rows = t + size <= kPictureHeight ? size : kPictureHeight - t;
    } else if (t > 256 - size) {
      firstRow = 256 - t;
      line = 0;
      rows = size - firstRow;
    } else {
      continue;
    }

    // The bases are multiples of 8 and large patterns start at multiples of 32, so a
    // pattern's bytes never cross the end of VRAM.
    const uint8_t* pattern = video.GetVram().data() + SpritePatternAddress(video, s.name, size);
    uint8_t* out = RowAt(frame, pitch, static_cast<int>(kFrameBorder) + line) +
                   (static_cast<int>(kFrameBorder) + x) * W::kBytes;
    for (int r = firstRow; r < firstRow + rows; ++r, out += pitch) {
      PutSpriteByte<W>(out, pattern[r], pixel);
      if (size == 16) PutSpriteByte<W>(out + 8 * W::kBytes, pattern[16 + r], pixel);
    }
  }
}

}  // namespace video_detail
