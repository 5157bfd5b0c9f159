// SPDX-License-Identifier: MIT
// Sprite drawing (order, clipping, early clock, sizes, magnification, the limit of four a
// line) and the sprite status (fifth sprite, collision).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"
#include "tests/core/video/video_test_support.h"

namespace {

using namespace video_test;

constexpr uint16_t kAttributes = 0x1B00;
constexpr uint16_t kPatterns = 0x3800;

struct Sprite {
  uint8_t y, x, name, flags;
};

// Graphics1 on a black picture (all names 0, blank pattern, colour 0x11), sprite
// attributes at 0x1B00 and sprite patterns at 0x3800.
class SpriteTest : public testing::Test {
 protected:
  void SetUp() override { Configure(0x40); }

  void Configure(uint8_t r1) {
    SetRegister(vdp, 0, 0x00);
    SetRegister(vdp, 1, r1);
    SetRegister(vdp, 2, 0x06);
    SetRegister(vdp, 3, 0x80);
    SetRegister(vdp, 4, 0x00);
    SetRegister(vdp, 5, 0x36);
    SetRegister(vdp, 6, 0x07);
    SetRegister(vdp, 7, 0x01);
    Fill(vdp, 0x2000, 32, 0x11);
  }

  // Writes the list and, unless all 32 are given, the terminator after it.
  void SetSprites(const std::vector<Sprite>& sprites) {
    SetWriteAddress(vdp, kAttributes);
    for (const Sprite& s : sprites) {
      for (uint8_t b : {s.y, s.x, s.name, s.flags}) vdp.WritePort(kData, b);
    }
    if (sprites.size() < 32) vdp.WritePort(kData, 0xD0);
  }
  void SetPattern(uint8_t name, const std::vector<uint8_t>& bytes) {
    SetWriteAddress(vdp, static_cast<uint16_t>(kPatterns + 8 * name));
    for (uint8_t b : bytes) vdp.WritePort(kData, b);
  }
  // A 16 x 16 pattern whose row r has only column r set.
  void SetDiagonal16(uint8_t name) {
    std::vector<uint8_t> bytes(32, 0);
    for (int r = 0; r < 8; ++r) bytes[r] = static_cast<uint8_t>(0x80 >> r);
    for (int r = 8; r < 16; ++r) bytes[16 + r] = static_cast<uint8_t>(0x80 >> (r - 8));
    SetPattern(name, bytes);
  }

  void Render() {
    frame = Frame(32);
    ASSERT_TRUE(frame.Render(vdp, &rgb));
  }
  // The chip colour shown at picture column x, line y (-1 for anything else).
  int ColourAt(int x, int y) const {
    const uint32_t pixel = frame.At(8 + x, 8 + y);
    for (int i = 1; i < 16; ++i) {
      if (kChipColours[i] == pixel) return i;
    }
    return -1;
  }
  // Picture pixels that are not black.
  std::vector<std::pair<int, int>> Lit() const {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (ColourAt(x, y) != 1) lit.emplace_back(x, y);
      }
    }
    return lit;
  }

  // The status of one frame: flags cleared by a read first, then the end of a frame.
  uint8_t FrameStatus() {
    vdp.ReadPort(kControl);
    Z80Cpu cpu;
    vdp.EndOfFrame(cpu);
    return vdp.GetStatus();
  }
  bool Collides() { return (FrameStatus() & 0x20) != 0; }

  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  VideoProcessor& vdp = *owner;
  const PixelLayout rgb = Layout888();
  Frame frame{32};
};

TEST_F(SpriteTest, Sprite8x8DrawsItsSetBitsOneLineBelowY) {
  SetPattern(0, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81});
  SetSprites({{19, 40, 0, 0x0F}});
  Render();
  std::vector<std::pair<int, int>> want;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (c == r || c == 7 - r) want.emplace_back(40 + c, 20 + r);
    }
  }
  EXPECT_EQ(Lit(), want);
  EXPECT_EQ(ColourAt(40, 20), 15);
}

TEST_F(SpriteTest, LowerNumberedSpriteIsOnTopAtEveryDepth) {
  SetPattern(0, std::vector<uint8_t>(8, 0xFF));
  SetSprites({{9, 10, 0, 0x08}, {13, 14, 0, 0x02}});
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    for (int i = 0; i < 16; ++i) vdp.SetColorMapEntry(static_cast<int8_t>(i), 0x40 + i);
    SetRegister(vdp, 7, 0x01);
    const PixelLayout layout = LayoutFor(depth);
    Frame f(depth);
    ASSERT_TRUE(f.Render(vdp, &layout));
    auto expect = [&](int colour) {
      return depth == 8 ? 0x40u + colour : ExpectedPixel(depth, kChipColours[colour]);
    };
    EXPECT_EQ(f.At(8 + 12, 8 + 12), expect(8));  // sprite 0 only
    EXPECT_EQ(f.At(8 + 15, 8 + 15), expect(8));  // both: sprite 0 wins
    EXPECT_EQ(f.At(8 + 17, 8 + 14), expect(8));
    EXPECT_EQ(f.At(8 + 18, 8 + 18), expect(2));  // sprite 1 only
    EXPECT_EQ(f.At(8 + 21, 8 + 21), expect(2));
    EXPECT_EQ(f.At(8 + 22, 8 + 22), expect(1));  // background
  }
}

TEST_F(SpriteTest, TerminatorEndsTheListAndColourZeroIsNotDrawn) {
  SetPattern(0, std::vector<uint8_t>(8, 0xFF));
  // Entry 1 has colour 0; the terminator at entry 3 hides entries 3 and later.
  SetSprites({{0, 0, 0, 0x02}, {0, 20, 0, 0x00}, {0, 40, 0, 0x03}});
  Poke(vdp, kAttributes + 16, {100, 100, 0, 0x04});  // entry 4, beyond the terminator
  Render();
  EXPECT_EQ(ColourAt(0, 1), 2);
  EXPECT_EQ(ColourAt(20, 1), 1);
  EXPECT_EQ(ColourAt(40, 1), 3);
  EXPECT_EQ(ColourAt(100, 101), 1);
}

struct VerticalCase {
  const char* name;
  bool large;
  uint8_t y;
  int firstLine;  // picture line of the first drawn row
  int firstRow;   // pattern row drawn there
  int rows;       // 0: nothing drawn
};

class SpriteVerticalTest : public SpriteTest, public testing::WithParamInterface<VerticalCase> {};

// With a diagonal pattern, row r lights column r only, so each lit pixel names its row.
TEST_P(SpriteVerticalTest, RowsAreClippedAtTheTopAndBottom) {
  const VerticalCase& c = GetParam();
  Configure(c.large ? 0x42 : 0x40);
  if (c.large) {
    SetDiagonal16(4);
  } else {
    SetPattern(4, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01});
  }
  SetSprites({{c.y, 100, 4, 0x0F}});
  Render();
  std::vector<std::pair<int, int>> want;
  for (int i = 0; i < c.rows; ++i) want.emplace_back(100 + c.firstRow + i, c.firstLine + i);
  EXPECT_EQ(Lit(), want);
}

const VerticalCase kVerticalCases[] = {
    {"Small_Y0", false, 0, 1, 0, 8},
    {"Small_Y255_TopLine", false, 255, 0, 0, 8},
    {"Small_Y250", false, 250, 0, 5, 3},
    {"Small_Y249", false, 249, 0, 6, 2},
    {"Small_Y248", false, 248, 0, 7, 1},
    {"Small_Y247_Hidden", false, 247, 0, 0, 0},
    {"Small_Y186_Bottom", false, 186, 187, 0, 5},
    {"Small_Y190", false, 190, 191, 0, 1},
    {"Small_Y191_Hidden", false, 191, 0, 0, 0},
    {"Small_Y207_Hidden", false, 207, 0, 0, 0},
    {"Large_Y240_LastRowOnly", true, 240, 0, 15, 1},
    {"Large_Y239_Hidden", true, 239, 0, 0, 0},
    {"Large_Y250", true, 250, 0, 5, 11},
    {"Large_Y255", true, 255, 0, 0, 16},
    {"Large_Y180_Rows0To10", true, 180, 181, 0, 11},
    {"Large_Y175", true, 175, 176, 0, 16},
    {"Large_Y191_Hidden", true, 191, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Clipping, SpriteVerticalTest, testing::ValuesIn(kVerticalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a sprite at (x, line `top`) of the picture shows, clipped to the picture: pattern
// row r column c at (x + c, top + r), both doubled when magnified.
std::vector<std::pair<int, int>> Expected(const std::vector<uint8_t>& pattern, bool large,
                                          bool magnified, int x, int top) {
  const int size = large ? 16 : 8, scale = magnified ? 2 : 1;
  std::vector<std::pair<int, int>> lit;
  for (int line = 0; line < size * scale; ++line) {
    for (int column = 0; column < size * scale; ++column) {
      const int r = line / scale, c = column / scale;
      const uint8_t byte = pattern[(c >= 8 ? 16 : 0) + r];
      const int px = x + column, py = top + line;
      if ((byte & (0x80 >> (c % 8))) && px >= 0 && px < 256 && py >= 0 && py < 192)
        lit.emplace_back(px, py);
    }
  }
  std::sort(lit.begin(), lit.end(), [](auto a, auto b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  return lit;
}

// 32 bytes where row r has columns r and 15 - r set (8 x 8: r and 7 - r), so every
// column and row shows where it lands.
std::vector<uint8_t> Cross(bool large) {
  std::vector<uint8_t> bytes(32, 0);
  const int size = large ? 16 : 8;
  for (int r = 0; r < size; ++r) {
    for (int c : {r, size - 1 - r})
      bytes[(c >= 8 ? 16 : 0) + r] |= static_cast<uint8_t>(0x80 >> (c % 8));
  }
  return bytes;
}

struct HorizontalCase {
  const char* name;
  bool large;
  bool magnified;
  uint8_t x;
  bool earlyClock;
};

class SpriteHorizontalTest : public SpriteTest,
                             public testing::WithParamInterface<HorizontalCase> {};

TEST_P(SpriteHorizontalTest, SpritesAreClippedPixelByPixelAtBothEdges) {
  const HorizontalCase& c = GetParam();
  Configure(static_cast<uint8_t>(0x40 | (c.large ? 0x02 : 0) | (c.magnified ? 0x01 : 0)));
  const std::vector<uint8_t> pattern = Cross(c.large);
  SetPattern(8, pattern);
  SetSprites({{59, c.x, 8, static_cast<uint8_t>((c.earlyClock ? 0x80 : 0) | 0x7C)}});
  Render();
  const int x = c.x - (c.earlyClock ? 32 : 0);
  EXPECT_EQ(Lit(), Expected(pattern, c.large, c.magnified, x, 60));
  // Bits 0x70 of the colour byte are ignored: the colour is 12.
  for (const auto& [px, py] : Lit()) ASSERT_EQ(ColourAt(px, py), 12) << px << "," << py;
}

const HorizontalCase kHorizontalCases[] = {
    {"Small_X0", false, false, 0, false},
    {"Small_X248", false, false, 248, false},
    {"Small_X250", false, false, 250, false},
    {"Small_X252", false, false, 252, false},
    {"Small_X255", false, false, 255, false},
    {"Large_X240", true, false, 240, false},
    {"Large_X241", true, false, 241, false},
    {"Large_X250", true, false, 250, false},
    {"Large_X255", true, false, 255, false},
    {"EarlyClock_X2", false, false, 2, true},
    {"EarlyClock_X28", false, false, 28, true},
    {"EarlyClock_X31", false, false, 31, true},
    {"EarlyClock_X32", false, false, 32, true},
    {"EarlyClock_X255", false, false, 255, true},
    {"Large_EarlyClock_X2", true, false, 2, true},
    {"Large_EarlyClock_X20", true, false, 20, true},
    {"Magnified_X100", false, true, 100, false},
    {"Magnified_X250", false, true, 250, false},
    {"Magnified_EarlyClock_X20", false, true, 20, true},
    {"LargeMagnified_X100", true, true, 100, false},
    {"LargeMagnified_X230", true, true, 230, false},
    {"LargeMagnified_EarlyClock_X2", true, true, 2, true},
    {"LargeMagnified_EarlyClock_X0", true, true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Clipping, SpriteHorizontalTest, testing::ValuesIn(kHorizontalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Magnified rows are two lines each, clipped at the top and bottom like the others.
TEST_F(SpriteTest, MagnifiedSpritesAreClippedAtTheTopAndBottom) {
  const struct {
    bool large;
    uint8_t y;
    int top;
  } cases[] = {{false, 250, -5}, {false, 180, 181}, {true, 230, -25}, {true, 170, 171}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.large << " Y " << int{c.y});
    Configure(static_cast<uint8_t>(0x41 | (c.large ? 0x02 : 0)));
    const std::vector<uint8_t> pattern = Cross(c.large);
    SetPattern(8, pattern);
    SetSprites({{c.y, 100, 8, 0x0F}});
    Render();
    EXPECT_EQ(Lit(), Expected(pattern, c.large, true, 100, c.top));
  }
}

TEST_F(SpriteTest, LargeSpritesIgnoreTheLowTwoNameBitsAndUseBothHalves) {
  Configure(0x42);
  std::vector<uint8_t> bytes(32, 0);
  bytes[0] = 0x80;   // row 0, left half: column 0
  bytes[16] = 0x01;  // row 0, right half: column 15
  SetPattern(4, bytes);
  SetSprites({{9, 30, 7, 0x09}});  // name 7 uses the pattern of name 4
  Render();
  EXPECT_EQ(Lit(), (std::vector<std::pair<int, int>>{{30, 10}, {45, 10}}));
}

TEST_F(SpriteTest, SpritesShowInGraphics2AndMulticolorButNotInText) {
  SetPattern(0, {0xFF});
  SetSprites({{9, 30, 0, 0x09}});
  const struct {
    uint8_t r0, r1;
    bool drawn;
  } modes[] = {{0x02, 0x40, true}, {0x00, 0x48, true}, {0x00, 0x50, false}};
  for (const auto& m : modes) {
    SetRegister(vdp, 1, m.r1);
    SetRegister(vdp, 0, m.r0);
    Render();
    EXPECT_EQ(ColourAt(30, 10) == 9, m.drawn) << int{m.r1};
  }
}

TEST_F(SpriteTest, SpriteOnlyWritesItsSetBits) {
  SetPattern(0, {0x81});
  SetSprites({{9, 30, 0, 0x09}});
  Render();
  EXPECT_EQ(ColourAt(30, 10), 9);
  EXPECT_EQ(ColourAt(31, 10), 1);
  EXPECT_EQ(ColourAt(37, 10), 9);
  EXPECT_EQ(Lit().size(), 2u);
}

struct PerLineCase {
  const char* name;
  std::vector<Sprite> sprites;       // solid 8 x 8 patterns, each in its own colour
  uint8_t status;                    // after one frame
  std::vector<int> hiddenWithLimit;  // sprites with a line the limit leaves out
};

class SpritesPerLineTest : public SpriteTest, public testing::WithParamInterface<PerLineCase> {};

// Sprite k has colour 2 + k % 14 and its own column, 9 * k: where it shows, it shows
// whole unless it is among the fifth and later sprites of one of its lines.
TEST_P(SpritesPerLineTest, FifthSpriteStatusAndTheLimit) {
  const PerLineCase& c = GetParam();
  SetPattern(0, std::vector<uint8_t>(8, 0xFF));
  std::vector<Sprite> sprites = c.sprites;
  for (size_t k = 0; k < sprites.size(); ++k) {
    sprites[k].x = static_cast<uint8_t>(9 * k);
    sprites[k].flags = static_cast<uint8_t>(2 + k % 14);
  }
  SetSprites(sprites);
  EXPECT_EQ(FrameStatus(), c.status);
  EXPECT_EQ(vdp.ReadPort(kControl), c.status);
  EXPECT_EQ(vdp.GetStatus(), c.status & 0x1F) << "the read clears the flags only";

  for (bool limit : {false, true}) {
    SCOPED_TRACE(limit ? "limit on" : "limit off");
    vdp.SetSpriteLimit(limit);
    Render();
    std::vector<int> hidden;
    for (size_t k = 0; k < sprites.size(); ++k) {
      const int top = sprites[k].y + 1;
      int shown = 0;
      for (int line = top; line < top + 8 && line < 192; ++line)
        shown += ColourAt(9 * static_cast<int>(k) + 4, line) == sprites[k].flags;
      if (shown != std::clamp(192 - top, 0, 8)) hidden.push_back(static_cast<int>(k));
    }
    EXPECT_EQ(hidden, limit ? c.hiddenWithLimit : std::vector<int>{});
  }
  vdp.SetSpriteLimit(false);
}

std::vector<Sprite> OnLines(std::initializer_list<uint8_t> ys) {
  std::vector<Sprite> sprites;
  for (uint8_t y : ys) sprites.push_back({y, 0, 0, 0});
  return sprites;
}

const PerLineCase kPerLineCases[] = {
    // Without a fifth sprite the number is that of the last sprite looked at.
    {"FourOnALine", OnLines({50, 50, 50, 50}), 0x84, {}},
    {"FiveOnALine", OnLines({50, 50, 50, 50, 50}), 0xC4, {4}},
    {"SixOnALine", OnLines({50, 50, 50, 50, 50, 50}), 0xC4, {4, 5}},
    // Sprite 4 is the fifth on lines 55-58 only: those lines are hidden, the rest shown.
    {"FifthOnSomeOfItsLines", OnLines({50, 50, 50, 50, 54}), 0xC4, {4}},
    // The first line with five is line 41, where sprite 9 is the fifth.
    {"FirstLineWithFiveWins", OnLines({80, 80, 80, 80, 80, 40, 40, 40, 40, 40}), 0xC9, {4, 9}},
    {"BelowThePictureDoesNotCount", OnLines({195, 195, 195, 195, 195}), 0x85, {}},
    {"FourAndFourApart", OnLines({50, 50, 50, 50, 58, 58, 58, 58}), 0x88, {}},
};

INSTANTIATE_TEST_SUITE_P(Sprites, SpritesPerLineTest, testing::ValuesIn(kPerLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, AllThirtyTwoWithoutATerminatorNumberTheLast) {
  SetPattern(0, {0x80});
  std::vector<Sprite> sprites;
  for (int k = 0; k < 32; ++k) {
    sprites.push_back({static_cast<uint8_t>(5 * k), static_cast<uint8_t>(7 * k), 0, 0x0F});
  }
  SetSprites(sprites);
  Poke(vdp, kAttributes + 128, {0xD0});  // the byte after the table is not part of it
  Render();
  EXPECT_EQ(Lit().size(), 32u);
  EXPECT_EQ(ColourAt(7 * 31, 5 * 31 + 1), 15);
  EXPECT_EQ(FrameStatus(), 0x9F);
}

struct CollisionCase {
  const char* name;
  bool large;
  Sprite a, b;
  std::vector<uint8_t> patternA, patternB;  // names 0 and 4
  bool collides;
};

class SpriteCollisionTest : public SpriteTest, public testing::WithParamInterface<CollisionCase> {};

TEST_P(SpriteCollisionTest, CollisionFollowsPixelsInsideThePicture) {
  const CollisionCase& c = GetParam();
  Configure(c.large ? 0x42 : 0x40);
  SetPattern(0, c.patternA);
  SetPattern(4, c.patternB);
  SetSprites({c.a, c.b});
  EXPECT_EQ(Collides(), c.collides);
  // The same pair in the other order.
  SetSprites({c.b, c.a});
  EXPECT_EQ(Collides(), c.collides);
}

const std::vector<uint8_t> kFull(32, 0xFF);
const std::vector<uint8_t> kTopLeft = {0x80};  // row 0, column 0
// 16 x 16: row 15, column 15 only.
std::vector<uint8_t> BottomRight16() {
  std::vector<uint8_t> bytes(32, 0);
  bytes[16 + 15] = 0x01;
  return bytes;
}
std::vector<uint8_t> Pixel8(int row, int column) {
  std::vector<uint8_t> bytes(8, 0);
  bytes[row] = static_cast<uint8_t>(0x80 >> column);
  return bytes;
}

const CollisionCase kCollisionCases[] = {
    {"SamePixel", false, {50, 60, 0, 1}, {50, 60, 4, 2}, kTopLeft, kTopLeft, true},
    {"DifferentPixels", false, {50, 60, 0, 1}, {50, 60, 4, 2}, Pixel8(0, 0), Pixel8(0, 1), false},
    {"ShiftedRight", false, {50, 60, 0, 1}, {50, 63, 4, 2}, Pixel8(2, 5), Pixel8(2, 2), true},
    {"ShiftedDown", false, {50, 60, 0, 1}, {53, 60, 4, 2}, Pixel8(5, 1), Pixel8(2, 1), true},
    {"ShiftedDownMiss", false, {50, 60, 0, 1}, {53, 60, 4, 2}, Pixel8(5, 1), Pixel8(3, 1), false},
    {"FullTouchingAt7", false, {50, 60, 0, 1}, {50, 67, 4, 2}, kFull, kFull, true},
    {"FullAdjacentAt8", false, {50, 60, 0, 1}, {50, 68, 4, 2}, kFull, kFull, false},
    {"FullBelowAt8", false, {50, 60, 0, 1}, {58, 60, 4, 2}, kFull, kFull, false},
    // Pixels meet only where both are inside the picture: no wrap at the edges.
    {"NoWrapX252And2", false, {50, 252, 0, 1}, {50, 2, 4, 2}, Pixel8(0, 6), Pixel8(0, 0), false},
    // Clipped at the top, row 6 of the first is on line 5, as row 2 of the second.
    {"TopClippedMeetsOneBelow",
     false,
     {254, 60, 0, 1},
     {2, 60, 4, 2},
     Pixel8(6, 0),
     Pixel8(2, 0),
     true},
    {"OverlapAtTheRightEdge", false, {20, 250, 0, 1}, {20, 250, 4, 2}, kFull, kFull, true},
    {"OverlapPastTheRightEdge",
     false,
     {20, 250, 0, 1},
     {20, 250, 4, 2},
     Pixel8(0, 7),
     Pixel8(0, 7),
     false},
    {"OverlapAtTheTop", false, {254, 60, 0, 1}, {254, 60, 4, 2}, kFull, kFull, true},
    {"OverlapBelowThePicture", false, {200, 10, 0, 1}, {204, 14, 4, 2}, kFull, kFull, false},
    {"OverlapLeftOfThePicture", false, {50, 22, 0, 0x81}, {50, 22, 4, 0x82}, kFull, kFull, false},
    {"OverlapAtTheLeftEdge", false, {50, 30, 0, 0x81}, {50, 30, 4, 0x82}, kFull, kFull, true},
    {"EarlyClockMovesTheSprite", false, {50, 60, 0, 0x81}, {50, 60, 4, 2}, kFull, kFull, false},
    {"EarlyClockMeets", false, {50, 92, 0, 0x81}, {50, 60, 4, 2}, kFull, kFull, true},
    {"TransparentSpritesCollide", false, {50, 60, 0, 0}, {50, 60, 4, 0}, kFull, kFull, true},
    {"Large15Apart", true, {50, 60, 0, 1}, {65, 75, 4, 2}, BottomRight16(), kFull, true},
    {"Large16Apart", true, {50, 60, 0, 1}, {66, 75, 4, 2}, BottomRight16(), kFull, false},
    {"LargeRightHalf",
     true,
     {50, 60, 0, 1},
     {50, 68, 4, 2},
     BottomRight16(),
     BottomRight16(),
     false},
};

INSTANTIATE_TEST_SUITE_P(Pairs, SpriteCollisionTest, testing::ValuesIn(kCollisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Magnified pixels are two wide and two high for the collision as for the picture.
TEST_F(SpriteTest, MagnifiedSpritesCollideAtTheirDoubledSize) {
  Configure(0x41);
  SetPattern(0, Pixel8(3, 3));  // magnified: columns 6-7, lines 6-7
  SetPattern(4, Pixel8(0, 0));
  SetSprites({{50, 60, 0, 1}, {56, 67, 4, 2}});
  EXPECT_TRUE(Collides());
  SetSprites({{50, 60, 0, 1}, {56, 68, 4, 2}});
  EXPECT_FALSE(Collides());
}

TEST_F(SpriteTest, NoSpriteStatusWhileTheDisplayIsBlanked) {
  SetPattern(0, kFull);
  SetSprites({{50, 60, 0, 1}, {50, 60, 0, 2}, {50, 60, 0, 3}, {50, 60, 0, 4}, {50, 60, 0, 5}});
  Configure(0x00);
  EXPECT_EQ(FrameStatus(), 0x80);
  Configure(0x40);
  EXPECT_EQ(FrameStatus(), 0xE4);
}

// Only the four sprites a line shows collide there, whatever the host's limit.
TEST_F(SpriteTest, TheFifthSpriteOfALineDoesNotCollide) {
  SetPattern(0, kFull);
  SetSprites({{50, 0, 0, 1}, {50, 20, 0, 2}, {50, 40, 0, 3}, {50, 60, 0, 4}, {50, 62, 0, 5}});
  for (bool limit : {false, true}) {
    vdp.SetSpriteLimit(limit);
    EXPECT_EQ(FrameStatus(), 0xC4) << limit;
  }
  vdp.SetSpriteLimit(false);
  // With sprite 0 two lines higher, sprite 4 is the fourth on lines 57 and 58 and meets
  // sprite 3 there.
  Poke(vdp, kAttributes, {48});
  EXPECT_EQ(FrameStatus(), 0xE4);
}

TEST_F(SpriteTest, CollisionFlagStaysUntilAStatusRead) {
  SetPattern(0, kTopLeft);
  SetSprites({{50, 60, 0, 1}, {50, 60, 0, 2}});
  Z80Cpu cpu;
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(vdp.GetStatus(), 0xA2);
  // Apart at the next frame: the flag stays, as nothing has read it.
  Poke(vdp, kAttributes + 4, {50, 61});
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(vdp.ReadPort(kControl), 0xA2);
  EXPECT_EQ(vdp.ReadPort(kControl), 0x02);
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(vdp.GetStatus(), 0x82);
}

TEST_F(SpriteTest, CollisionRespectsTheTerminator) {
  SetPattern(0, kFull);
  // Entries 0 and 2 overlap; a terminator in entry 1 leaves entry 2 out.
  SetSprites({{50, 60, 0, 1}, {90, 90, 0, 0}, {50, 60, 0, 3}});
  EXPECT_TRUE(Collides());
  Poke(vdp, kAttributes + 4, {0xD0});
  EXPECT_FALSE(Collides());
}

}  // namespace
