// The sprite collision check run by EndOfFrame: attributes and patterns only, independent
// of what was drawn.
#include <array>

#include "video/sprite_renderer.h"
#include "video/video_processor.h"

using video_detail::CountSprites;
using video_detail::GetSprite;
using video_detail::SpriteAttributes;
using video_detail::SpriteRow;
using video_detail::SpriteSize;

namespace {

constexpr int kMaxRows = 16;

// A sprite that takes part in the check, with its pattern rows read once: games often park
// all 32 sprites at one place, which would otherwise read every row for all 496 pairs.
struct Candidate {
  uint8_t y;
  uint8_t x;
  std::array<uint32_t, kMaxRows> rows;
};

// Whether two sprites have a set pixel at the same place, positions taken modulo 256 in
// both directions (so sprites near opposite edges can meet).
bool Overlap(const Candidate& a, const Candidate& b, int size) {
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
    uint32_t rowA = a.rows[aRow + r];
    uint32_t rowB = b.rows[bRow + r];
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

  std::array<Candidate, video_detail::kMaxSprites> candidates;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const SpriteAttributes s = GetSprite(*this, i);
    if (s.Colour() == 0) continue;
    Candidate& c = candidates[count];
    c.y = s.y;
    c.x = s.x;
    uint32_t any = 0;
    for (int r = 0; r < size; ++r) any |= c.rows[r] = SpriteRow(*this, s.name, size, r);
    // A sprite without a set pixel cannot collide with anything.
    if (any != 0) ++count;
  }
  for (int i = 0; i + 1 < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (Overlap(candidates[i], candidates[j], size)) {
        status = (status & kStatusFrame) | kStatusCollision;
        return;
      }
    }
  }
}
