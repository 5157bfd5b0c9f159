// SPDX-License-Identifier: MIT
// The sprite status of a band of picture lines, worked out from the attributes and patterns
// as they are when the beam has passed the band, independent of what was drawn: the
// fifth-sprite flag and number, and the collision flag. Both follow the chip's four sprites
// per line, whatever the host's sprite limit.
#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "core/video/sprite_renderer.h"
#include "core/video/video_processor.h"

using namespace video_detail;

namespace {

// One sprite's pixels on one line, clipped to the picture.
struct LineRow {
  int x;
  uint32_t bits;
};

bool Overlap(LineRow a, LineRow b) {
  if (a.x > b.x) std::swap(a, b);
  const int d = b.x - a.x;
  return d < 32 && ((a.bits << d) & b.bits) != 0;
}

// The pixels of sprite k on picture line `line`, which its span covers. Transparent
// sprites collide too: the colour plays no part.
LineRow RowOnLine(const VideoProcessor& video, const SpriteList& list, int k, int line) {
  const SpriteAttributes& s = list.sprites[k];
  const SpriteSpan& span = list.spans[k];
  LineRow row{s.Left(), SpriteRowBits(SpritePattern(video, s.name, list.shape.size), list.shape,
                                      line - span.firstLine + span.firstRow)};
  if (!ClipToPicture(row.x, row.bits)) row.bits = 0;
  return row;
}

}  // namespace

void VideoProcessor::CheckSprites(int first, int end) {
  SpriteList list;
  ReadSprites(*this, list);
  list.firstLine = std::max(list.firstLine, first);
  list.endLine = std::min(list.endLine, end);
  SpriteLines lines;
  ScanSpriteLines(list, lines);

  // The flag and number stay as they are until a status read clears the flag. Without a
  // fifth sprite the number is that of the last sprite looked at.
  if (!(status & kStatusFifthSprite)) {
    const int number =
        lines.fifthSprite >= 0 ? lines.fifthSprite : std::min(list.count, kMaxSprites - 1);
    status = static_cast<uint8_t>((status & ~kStatusSpriteNumber) | number);
    if (lines.fifthSprite >= 0) status |= kStatusFifthSprite;
  }
  if (status & kStatusCollision) return;

  // Line by line, the pairs of the sprites shown there; pixels only for pairs near enough.
  const int extent = list.shape.Extent();
  for (int l = list.firstLine; l < list.endLine; ++l) {
    uint32_t shown = lines.shown[l];
    if ((shown & (shown - 1)) == 0) continue;  // fewer than two
    std::array<int, kSpritesPerLine> on;
    int count = 0;
    for (; shown != 0; shown &= shown - 1) on[count++] = std::countr_zero(shown);
    for (int a = 0; a + 1 < count; ++a) {
      for (int b = a + 1; b < count; ++b) {
        const int dx = list.sprites[on[a]].Left() - list.sprites[on[b]].Left();
        if (dx >= extent || -dx >= extent) continue;
        if (Overlap(RowOnLine(*this, list, on[a], l), RowOnLine(*this, list, on[b], l))) {
          status |= kStatusCollision;
          return;
        }
      }
    }
  }
}
