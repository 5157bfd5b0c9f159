// The sprite status of a frame, worked out by EndOfFrame from the attributes and patterns,
// independent of what was drawn: the fifth-sprite flag and number, and the collision flag.
// Both follow the chip's four sprites per line, whatever the host's sprite limit.
#include <array>
#include <bit>
#include <utility>

#include "video/sprite_renderer.h"
#include "video/video_processor.h"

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

}  // namespace

void VideoProcessor::CheckSprites() {
  const int n = CountSprites(*this);
  const SpriteShape shape = GetSpriteShape(*this);
  SpriteLines lines;
  ScanSpriteLines(*this, n, shape, lines);

  // The flag and number stay as they are until a status read clears the flag. Without a
  // fifth sprite the number is that of the last sprite looked at.
  if (!(status & kStatusFifthSprite)) {
    const int number = lines.fifthSprite >= 0 ? lines.fifthSprite : std::min(n, kMaxSprites - 1);
    status = static_cast<uint8_t>((status & ~kStatusSpriteNumber) | number);
    if (lines.fifthSprite >= 0) status |= kStatusFifthSprite;
  }
  if (status & kStatusCollision) return;

  std::array<SpriteAttributes, kMaxSprites> sprites;
  std::array<SpriteSpan, kMaxSprites> spans;
  for (int k = 0; k < n; ++k) {
    sprites[k] = GetSprite(*this, k);
    spans[k] = VerticalSpan(sprites[k].y, shape.Extent());
  }
  for (int l = 0; l < kPictureHeight; ++l) {
    uint32_t shown = lines.shown[l];
    if ((shown & (shown - 1)) == 0) continue;  // fewer than two
    std::array<LineRow, kSpritesPerLine> rows;
    int count = 0;
    for (; shown != 0; shown &= shown - 1) {
      const int k = std::countr_zero(shown);
      // Transparent sprites collide too.
      LineRow row{sprites[k].Left(),
                  SpriteRowBits(SpritePattern(*this, sprites[k].name, shape.size), shape,
                                l - spans[k].firstLine + spans[k].firstRow)};
      if (!ClipToPicture(row.x, row.bits)) continue;
      for (int i = 0; i < count; ++i) {
        if (Overlap(rows[i], row)) {
          status |= kStatusCollision;
          return;
        }
      }
      rows[count++] = row;
    }
  }
}
