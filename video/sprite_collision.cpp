// The sprite collision check run by EndOfFrame: attributes and patterns only, independent
// of what was drawn.
#include "video/sprite_renderer.h"
#include "video/video_processor.h"

using video_detail::CountSprites;
using video_detail::GetSprite;
using video_detail::SpriteAttributes;
using video_detail::SpriteRow;
using video_detail::SpriteSize;

namespace {

// Whether two sprites have a set pixel at the same place, positions taken modulo 256 in
// both directions (so sprites near opposite edges can meet).
bool Overlap(const VideoProcessor& video, const SpriteAttributes& a, const SpriteAttributes& b,
             int size) {
  const int dy = (a.y - b.y) & 0xFF;
  const int dx = (a.x - b.x) & 0xFF;
  const bool nearY = dy < size || dy > 256 - size;
  const bool nearX = dx < size || dx > 256 - size;
  if (!nearY || !nearX) return false;

  // Row aRow + r of a lies on the same line as row bRow + r of b.
  int aRow = 0, bRow = 0, count;
  if (dy < size) {
    bRow = dy;
    count = size - dy;
  } else {
    aRow = 256 - dy;
    count = size - aRow;
  }
  for (int r = 0; r < count; ++r) {
    uint32_t rowA = SpriteRow(video, a.name, size, aRow + r);
    uint32_t rowB = SpriteRow(video, b.name, size, bRow + r);
    // Shifting right moves pixels to the right: line up the sprite further right.
    if (dx < size) {
      rowA >>= dx;
    } else {
      rowB >>= 256 - dx;
    }
    if (rowA & rowB) return true;
  }
  return false;
}

}  // namespace

void VideoProcessor::CheckSpriteCollision() {
  status &= kStatusFrame;
  const int n = CountSprites(*this);
  const int size = SpriteSize(*this);
  for (int i = 0; i + 1 < n; ++i) {
    const SpriteAttributes a = GetSprite(*this, i);
    if (a.Colour() == 0) continue;
    for (int j = i + 1; j < n; ++j) {
      const SpriteAttributes b = GetSprite(*this, j);
      if (b.Colour() == 0) continue;
      if (Overlap(*this, a, b, size)) {
        status = (status & kStatusFrame) | kStatusCollision;
        return;
      }
    }
  }
}
