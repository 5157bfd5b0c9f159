// SPDX-License-Identifier: MIT
// Sprite drawing, the last step of the Graphics1, Graphics2 and Multicolor renderers, and
// the sprite geometry it shares with the status check (sprite_status.cpp).
//
// The chip shows at most four sprites on a line, the first four in number order; the
// fifth is the one the status byte names. A sprite row is handled as 32 bits, left
// aligned (bit 31 is the sprite's leftmost pixel), so that 8, 16 and magnified 32 pixel
// rows, and their clipping at the picture's edges, are one case.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/video/pixel_writers.h"
#include "core/video/video_processor.h"

namespace video_detail {

inline constexpr int kMaxSprites = 32;
inline constexpr int kSpritesPerLine = 4;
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
  // Picture column of the left edge: the early clock moves the sprite 32 pixels left.
  int Left() const { return x - ((flags & kEarlyClock) ? 32 : 0); }
};

// The size of the pattern (8 or 16) and of the sprite on the screen (doubled when
// magnified).
struct SpriteShape {
  int size;
  bool magnified;
  int Extent() const { return magnified ? 2 * size : size; }
};

inline SpriteShape GetSpriteShape(const VideoProcessor& video) {
  return {video.HasLargeSprites() ? 16 : 8, video.HasMagnifiedSprites()};
}

// Where a sprite's pattern starts; 16 x 16 sprites ignore the low two name bits. The bases
// are multiples of 8 and large patterns start at multiples of 32, so a pattern's bytes
// never cross the end of VRAM.
inline const uint8_t* SpritePattern(const VideoProcessor& video, uint8_t name, int size) {
  const uint32_t first = size == 8 ? name : name & 0xFCu;
  return video.GetVram().data() +
         ((video.GetSpritePatternTable() + 8u * first) & VideoProcessor::kAddressMask);
}

// The picture lines a sprite covers: `lines` lines from `firstLine`, the first being line
// `firstRow` of the sprite (counted on the screen, so a magnified row is two lines).
struct SpriteSpan {
  int firstLine;
  int firstRow;
  int lines;  // 0: not on the picture
};

// Y is the line above the sprite's top, modulo 256: values near 255 put the top above the
// picture.
inline SpriteSpan VerticalSpan(uint8_t y, int extent) {
  const int top = (y + 1) & 0xFF;
  if (top < kPictureHeight) return {top, 0, std::min(extent, kPictureHeight - top)};
  if (top > 256 - extent) return {0, 256 - top, extent - (256 - top)};
  return {0, 0, 0};
}

// The sprites that count (those before the first Y of 208, at most 32), read once.
struct SpriteList {
  int count = 0;
  SpriteShape shape{};
  int firstLine = kPictureHeight;  // the lines [firstLine, endLine) hold every span
  int endLine = 0;
  std::array<SpriteAttributes, kMaxSprites> sprites;
  std::array<SpriteSpan, kMaxSprites> spans;
};

inline void ReadSprites(const VideoProcessor& video, SpriteList& list) {
  list.shape = GetSpriteShape(video);
  // The table starts at a multiple of 128, so its bytes never cross the end of VRAM.
  const uint8_t* table = video.GetVram().data() + video.GetSpriteAttrTable();
  int n = 0;
  for (; n < kMaxSprites && table[4 * n] != kSpriteListEnd; ++n) {
    const uint8_t* entry = table + 4 * n;
    list.sprites[n] = {entry[0], entry[1], entry[2], entry[3]};
    const SpriteSpan span = VerticalSpan(entry[0], list.shape.Extent());
    list.spans[n] = span;
    if (span.lines == 0) continue;
    list.firstLine = std::min(list.firstLine, span.firstLine);
    list.endLine = std::max(list.endLine, span.firstLine + span.lines);
  }
  list.count = n;
}

// Each bit of a byte doubled, bit 7 giving bits 15 and 14.
struct DoubledBits {
  constexpr DoubledBits() {
    for (int b = 0; b < 256; ++b) {
      for (int i = 0; i < 8; ++i) {
        if (b & (1 << i)) bits[b] = static_cast<uint16_t>(bits[b] | (3 << (2 * i)));
      }
    }
  }
  std::array<uint16_t, 256> bits{};
};
inline constexpr DoubledBits kDoubledBits{};

// Screen line `row` of a sprite (see SpriteSpan), left aligned in 32 bits.
inline uint32_t SpriteRowBits(const uint8_t* pattern, SpriteShape shape, int row) {
  if (!shape.magnified) {
    if (shape.size == 8) return uint32_t{pattern[row]} << 24;
    return (uint32_t{pattern[row]} << 24) | (uint32_t{pattern[16 + row]} << 16);
  }
  const int r = row >> 1;
  const uint32_t left = kDoubledBits.bits[pattern[r]];
  if (shape.size == 8) return left << 16;
  return (left << 16) | kDoubledBits.bits[pattern[16 + r]];
}

// Cuts a row at `x` down to its pixels inside the picture: `x` becomes the first column
// shown and `bits` what is shown from there; false when nothing is.
inline bool ClipToPicture(int& x, uint32_t& bits) {
  if (x < 0) {
    if (x <= -32) return false;
    bits <<= -x;
    x = 0;
  }
  const int room = kPictureWidth - x;
  if (room < 32) bits &= ~uint32_t{0} << (32 - room);
  return bits != 0;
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

// A clipped row from picture column x of the line that starts at `line` (picture column 0).
// The last group of eight may reach into the right border, with its bits there clear.
template <class W>
inline void PutSpriteRow(uint8_t* line, int x, uint32_t bits, const typename W::Pixel& pixel) {
  uint8_t* at = line + x * W::kBytes;
  for (; bits != 0; bits <<= 8, at += 8 * W::kBytes) {
    PutSpriteByte<W>(at, static_cast<uint8_t>(bits >> 24), pixel);
  }
}

// Per picture line, the sprites the chip shows there (bit k for sprite k: the first four
// on the line, transparent ones included), and the fifth sprite of the first line that has
// five. Only the lines [list.firstLine, list.endLine) are looked at and filled in.
struct SpriteLines {
  std::array<uint32_t, kPictureHeight> shown;
  int fifthSprite = -1;
};

inline void ScanSpriteLines(const SpriteList& list, SpriteLines& lines) {
  std::array<uint8_t, kPictureHeight> onLine;
  for (int l = list.firstLine; l < list.endLine; ++l) {
    lines.shown[l] = 0;
    onLine[l] = 0;
  }
  int fifthLine = kPictureHeight;
  for (int k = 0; k < list.count; ++k) {
    const SpriteSpan& span = list.spans[k];
    const int from = std::max(span.firstLine, list.firstLine);
    const int to = std::min(span.firstLine + span.lines, list.endLine);
    for (int l = from; l < to; ++l) {
      if (onLine[l] < kSpritesPerLine) {
        lines.shown[l] |= 1u << k;
        ++onLine[l];
      } else if (onLine[l] == kSpritesPerLine) {
        ++onLine[l];
        if (l < fifthLine) {
          fifthLine = l;
          lines.fifthSprite = k;
        }
      }
    }
  }
}

// Out of line: inlined into the renderers (which the AVX2 flavour flattens), it slows
// their own cell loops by more than it gains. Draws the sprites' rows on picture lines
// [first, end).
template <class W>
__attribute__((noinline)) void DrawSprites(const VideoProcessor& video, const W& writer,
                                           uint8_t* frame, int32_t pitch, int first, int end) {
  SpriteList list;
  ReadSprites(video, list);
  if (list.firstLine >= end || list.endLine <= first) return;
  const SpriteShape shape = list.shape;
  const bool limited = video.HasSpriteLimit();
  SpriteLines lines;
  if (limited) ScanSpriteLines(list, lines);
  const int extent = shape.Extent();
  // The last sprite first, so that a lower-numbered sprite ends on top.
  for (int k = list.count - 1; k >= 0; --k) {
    const SpriteAttributes& s = list.sprites[k];
    const SpriteSpan& span = list.spans[k];
    if (s.Colour() == 0 || span.lines == 0) continue;
    const int x = s.Left();
    if (x <= -extent) continue;
    const int from = std::max(span.firstLine, first);
    const int to = std::min(span.firstLine + span.lines, end);
    if (from >= to) continue;
    const auto& pixel = writer.Colour(s.Colour());
    const uint8_t* pattern = SpritePattern(video, s.name, shape.size);
    uint8_t* out = RowAt(frame, pitch, static_cast<int>(kFrameBorder) + from) +
                   static_cast<int>(kFrameBorder) * W::kBytes;
    const int firstRow = span.firstRow + (from - span.firstLine);
    const int rows = to - from;

    if (!limited && !shape.magnified && x <= kPictureWidth - shape.size && x >= 0) {
      // Whole rows of a sprite inside the picture: the common case, one byte at a time.
      out += x * W::kBytes;
      for (int r = firstRow; r < firstRow + rows; ++r, out += pitch) {
        PutSpriteByte<W>(out, pattern[r], pixel);
        if (shape.size == 16) PutSpriteByte<W>(out + 8 * W::kBytes, pattern[16 + r], pixel);
      }
      continue;
    }
    for (int i = 0; i < rows; ++i, out += pitch) {
      if (limited && !(lines.shown[from + i] & (1u << k))) continue;
      int left = x;
      uint32_t bits = SpriteRowBits(pattern, shape, firstRow + i);
      if (ClipToPicture(left, bits)) PutSpriteRow<W>(out, left, bits, pixel);
    }
  }
}

}  // namespace video_detail
