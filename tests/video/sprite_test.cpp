// Sprite drawing (order, clipping, early clock, sizes) and the collision check.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/video/video_test_support.h"
#include "video/video_processor.h"
#include "z80/z80_cpu.h"

namespace {

using namespace video_test;

// Checks how the video chip draws sprites into a rendered frame and when its end-of-frame check
// reports a collision. The fixture sets registers and video memory through the chip's ports. A
// test configures the chip, writes patterns and a sprite list, and then either renders and looks
// at pixels or calls Collides, which needs no rendering. The Graphics1 background is black
// throughout, so a pixel of another colour there comes from a sprite. Clipping and collisions of
// pairs run from tables of cases, in fixtures derived from the common one.
constexpr uint16_t kAttributes = 0x1B00;
constexpr uint16_t kPatterns = 0x3800;

// The fields stand in the order of the chip's four-byte attribute entry. In flags, the low four
// bits are the colour and 0x80 is the early clock.
struct Sprite {
  uint8_t y, x, name, flags;
};

// Graphics1 on a black picture (all names 0, blank pattern, colour 0x11), sprite
// attributes at 0x1B00 and sprite patterns at 0x3800.
class SpriteTest : public testing::Test {
 protected:
  void SetUp() override { Configure(0x40); }

  // Of the bits in r1, 0x40 turns the display on and 0x02 selects 16 x 16 sprites. The other
  // registers stay the same, so a test can call this again just to change the size.
  void Configure(uint8_t r1) {
    SetRegister(vdp, 0, 0x00);
    SetRegister(vdp, 1, r1);
    SetRegister(vdp, 2, 0x06);
    SetRegister(vdp, 3, 0x80);
    SetRegister(vdp, 4, 0x00);
    // The table addresses follow from the registers: 0x36 * 0x80 = 0x1B00 for the attributes and,
    // below, 0x07 * 0x800 = 0x3800 for the patterns. They must agree with kAttributes and
    // kPatterns.
    SetRegister(vdp, 5, 0x36);
    SetRegister(vdp, 6, 0x07);
    SetRegister(vdp, 7, 0x01);
    // Both halves of each colour byte are 1, so set and clear background bits alike come out
    // black.
    Fill(vdp, 0x2000, 32, 0x11);
  }

  // Writes the list and, unless all 32 are given, the terminator after it.
  void SetSprites(const std::vector<Sprite>& sprites) {
    // One address is enough for the whole list, since the chip steps it after each data byte.
    SetWriteAddress(vdp, kAttributes);
    for (const Sprite& s : sprites) {
      for (uint8_t b : {s.y, s.x, s.name, s.flags}) vdp.WritePort(kData, b);
    }
    // 0xD0 in the place of a Y ends the list. After 32 entries the table is full, and the byte
    // would land beyond it at 0x1B80.
    if (sprites.size() < 32) vdp.WritePort(kData, 0xD0);
  }
  void SetPattern(uint8_t name, const std::vector<uint8_t>& bytes) {
    // Each name covers 8 bytes, so name 4 starts at 0x3820. A 16 x 16 pattern takes 32 bytes, the
    // space of four names.
    SetWriteAddress(vdp, static_cast<uint16_t>(kPatterns + 8 * name));
    for (uint8_t b : bytes) vdp.WritePort(kData, b);
  }
  // A 16 x 16 pattern whose row r has only column r set.
  void SetDiagonal16(uint8_t name) {
    std::vector<uint8_t> bytes(32, 0);
    // The 32 bytes run down the left half, rows 0 to 15, and then down the right half. Rows 0 to 7
    // of the diagonal therefore lie in bytes 0 to 7 and rows 8 to 15 in bytes 24 to 31; row 8 sets
    // byte 24 to 0x80, which is column 8.
    for (int r = 0; r < 8; ++r) bytes[r] = static_cast<uint8_t>(0x80 >> r);
    for (int r = 8; r < 16; ++r) bytes[16 + r] = static_cast<uint8_t>(0x80 >> (r - 8));
    SetPattern(name, bytes);
  }

  void Render() {
    // A new frame keeps pixels of an earlier Render out of the result.
    frame = Frame(32);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(frame.Render(vdp, &rgb));
  }
  // The chip colour shown at picture column x, line y (-1 for anything else).
  int ColourAt(int x, int y) const {
    // The picture sits inside a border of 8 pixels, so its corner (0, 0) is at (8, 8) in the
    // frame.
    const uint32_t pixel = frame.At(8 + x, 8 + y);
    for (int i = 1; i < 16; ++i) {
      if (kChipColours[i] == pixel) return i;
    }
    return -1;
  }
  // Picture pixels that are not black.
  std::vector<std::pair<int, int>> Lit() const {
    // The list runs line by line from the top and from left to right within a line. Tests compare
    // it as a whole, so they must build their expected lists in that order. A pixel that matches
    // no chip colour counts as lit too.
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (ColourAt(x, y) != 1) lit.emplace_back(x, y);
      }
    }
    return lit;
  }

  bool Collides() {
    Z80Cpu cpu;
    // The collision check runs at the end of a frame and sets or clears the bit afresh, so two
    // calls in a row are independent. GetStatus leaves the flags in place, unlike a read of the
    // control port.
    vdp.EndOfFrame(cpu);
    return (vdp.GetStatus() & 0x20) != 0;
  }

  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  // Must be declared after owner, because members are initialised in the order of declaration.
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
    // Gives each chip colour its own palette index, so at depth 8 colour 8 is expected as the
    // pixel value 0x48. The deeper formats are compared by their RGB value.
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
  // The entry with colour 0 leaves the background alone but does not end the list, since entry 2
  // still shows at column 40.
  EXPECT_EQ(ColourAt(20, 1), 1);
  EXPECT_EQ(ColourAt(40, 1), 3);
  EXPECT_EQ(ColourAt(100, 101), 1);
}

TEST_F(SpriteTest, AllThirtyTwoCountWithoutATerminator) {
  SetPattern(0, {0x80});
  std::vector<Sprite> sprites;
  for (int k = 0; k < 32; ++k) {
    // Sprite k lights the single pixel (7k, 5k + 1), so no two overlap. The largest Y is 155,
    // which keeps clear of the terminator value 208.
    sprites.push_back({static_cast<uint8_t>(5 * k), static_cast<uint8_t>(7 * k), 0, 0x0F});
  }
  SetSprites(sprites);
  Poke(vdp, kAttributes + 128, {0xD0});  // the byte after the table is not part of it
  Render();
  std::vector<std::pair<int, int>> lit = Lit();
  EXPECT_EQ(lit.size(), 32u);
  EXPECT_EQ(ColourAt(7 * 31, 5 * 31 + 1), 15);
}

TEST_F(SpriteTest, FiveOnALineAreAllDrawnAndNoFifthSpriteFlag) {
  SetPattern(0, std::vector<uint8_t>(8, 0xFF));
  std::vector<Sprite> sprites;
  for (int k = 0; k < 6; ++k) sprites.push_back({50, static_cast<uint8_t>(20 * k), 0, 0x0A});
  SetSprites(sprites);
  Render();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(ColourAt(20 * k + 3, 53), 10) << k;
  // Called for the end-of-frame work; its result is not needed. The mask 0x5F then takes in the
  // fifth-sprite flag 0x40 and the sprite number in the low five bits, leaving out the frame and
  // collision flags.
  Collides();
  EXPECT_EQ(vdp.GetStatus() & 0x5F, 0);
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
    // Name 4 is a multiple of four, so it can serve as the start of a pattern in both sizes.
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

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clipping, SpriteVerticalTest, testing::ValuesIn(kVerticalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The left edge is x, or x - 32 with the early clock. A sprite that does not fit completely into
// columns 0 to 255 is expected to vanish as a whole, not to be cut.
struct HorizontalCase {
  const char* name;
  bool large;
  uint8_t x;
  bool earlyClock;
  int firstColumn;  // picture column of the sprite's left edge; -1: not drawn
};

class SpriteHorizontalTest : public SpriteTest,
                             public testing::WithParamInterface<HorizontalCase> {};

TEST_P(SpriteHorizontalTest, SpritesCrossingAnEdgeAreNotDrawn) {
  const HorizontalCase& c = GetParam();
  Configure(c.large ? 0x42 : 0x40);
  const int size = c.large ? 16 : 8;
  // The 32 bytes fill names 8 to 11, so the sprite is solid in either size.
  SetPattern(8, std::vector<uint8_t>(32, 0xFF));
  SetSprites({{59, c.x, 8, static_cast<uint8_t>((c.earlyClock ? 0x80 : 0) | 0x7C)}});
  Render();
  std::vector<std::pair<int, int>> want;
  if (c.firstColumn >= 0) {
    for (int y = 60; y < 60 + size; ++y) {
      for (int x = c.firstColumn; x < c.firstColumn + size; ++x) want.emplace_back(x, y);
    }
  }
  EXPECT_EQ(Lit(), want);
  // Bits 0x70 of the colour byte are ignored: the colour is 12.
  if (c.firstColumn >= 0) {
    EXPECT_EQ(ColourAt(c.firstColumn, 60), 12);
  }
}

// A small sprite at 248 ends on column 255 and is drawn; at 249 it would end on 256 and is not.
// With the early clock, 31 gives column -1 and 32 gives column 0.
const HorizontalCase kHorizontalCases[] = {
    {"Small_X0", false, 0, false, 0},           {"Small_X248", false, 248, false, 248},
    {"Small_X249", false, 249, false, -1},      {"Small_X255", false, 255, false, -1},
    {"Large_X240", true, 240, false, 240},      {"Large_X241", true, 241, false, -1},
    {"EarlyClock_X31", false, 31, true, -1},    {"EarlyClock_X32", false, 32, true, 0},
    {"EarlyClock_X255", false, 255, true, 223}, {"Large_EarlyClock_X0", true, 0, true, -1},
};

INSTANTIATE_TEST_SUITE_P(Clipping, SpriteHorizontalTest, testing::ValuesIn(kHorizontalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, MagnificationBitDoesNotEnlargeSprites) {
  Configure(0xE3);  // display, NMI, 16 x 16, magnified
  SetPattern(0, std::vector<uint8_t>(32, 0xFF));
  SetSprites({{99, 50, 0, 0x06}});
  Render();
  EXPECT_EQ(Lit().size(), 256u);
  EXPECT_EQ(ColourAt(65, 115), 6);
  EXPECT_EQ(ColourAt(66, 115), 1);
  EXPECT_EQ(ColourAt(65, 116), 1);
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
    // Looks at the sprite's one pixel instead of the whole picture, because the background tables
    // are laid out for Graphics1 and may show other colours in these modes.
    EXPECT_EQ(ColourAt(30, 10) == 9, m.drawn) << int{m.r1};
  }
}

TEST_F(SpriteTest, SpriteOnlyWritesItsSetBits) {
  // Bits 0x80 and 0x01 are columns 0 and 7, so the six columns between them must keep the
  // background.
  SetPattern(0, {0x81});
  SetSprites({{9, 30, 0, 0x09}});
  Render();
  EXPECT_EQ(ColourAt(30, 10), 9);
  EXPECT_EQ(ColourAt(31, 10), 1);
  EXPECT_EQ(ColourAt(37, 10), 9);
  EXPECT_EQ(Lit().size(), 2u);
}

// Sprite a uses name 0 and b uses name 4, each with its own pattern. A pattern of 32 bytes at name
// 0 ends with name 3 and so does not reach into b's.
struct CollisionCase {
  const char* name;
  bool large;
  Sprite a, b;
  std::vector<uint8_t> patternA, patternB;  // names 0 and 4
  bool collides;
};

class SpriteCollisionTest : public SpriteTest, public testing::WithParamInterface<CollisionCase> {};

TEST_P(SpriteCollisionTest, CollisionFollowsPixelsModulo256) {
  const CollisionCase& c = GetParam();
  Configure(c.large ? 0x02 : 0x00);  // blanked: the check does not care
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
  // Byte 31 is the last row of the right half, and its bit 0x01 is the last column.
  bytes[16 + 15] = 0x01;
  return bytes;
}
std::vector<uint8_t> Pixel8(int row, int column) {
  std::vector<uint8_t> bytes(8, 0);
  // Pixel8(2, 5), for example, sets byte 2 to 0x80 >> 5 = 0x04.
  bytes[row] = static_cast<uint8_t>(0x80 >> column);
  return bytes;
}

// Pixels meet when their coordinates agree modulo 256. In WrapX252And2, 252 + 6 = 258 becomes 2,
// the column of the other sprite's pixel; in WrapY254And2, 254 + 6 and 2 + 2 both give 4.
// Large15Apart meets at 50 + 15 = 65 and 60 + 15 = 75, the top left pixel of the second sprite.
// Sprites that are not drawn, beyond the right limit or below the picture, still count, but colour
// 0 does not.
const CollisionCase kCollisionCases[] = {
    {"SamePixel", false, {50, 60, 0, 1}, {50, 60, 4, 2}, kTopLeft, kTopLeft, true},
    {"DifferentPixels", false, {50, 60, 0, 1}, {50, 60, 4, 2}, Pixel8(0, 0), Pixel8(0, 1), false},
    {"ShiftedRight", false, {50, 60, 0, 1}, {50, 63, 4, 2}, Pixel8(2, 5), Pixel8(2, 2), true},
    {"ShiftedDown", false, {50, 60, 0, 1}, {53, 60, 4, 2}, Pixel8(5, 1), Pixel8(2, 1), true},
    {"ShiftedDownMiss", false, {50, 60, 0, 1}, {53, 60, 4, 2}, Pixel8(5, 1), Pixel8(3, 1), false},
    {"FullTouchingAt7", false, {50, 60, 0, 1}, {50, 67, 4, 2}, kFull, kFull, true},
    {"FullAdjacentAt8", false, {50, 60, 0, 1}, {50, 68, 4, 2}, kFull, kFull, false},
    {"FullBelowAt8", false, {50, 60, 0, 1}, {58, 60, 4, 2}, kFull, kFull, false},
    {"WrapX252And2", false, {50, 252, 0, 1}, {50, 2, 4, 2}, Pixel8(0, 6), Pixel8(0, 0), true},
    {"WrapXMiss", false, {50, 252, 0, 1}, {50, 2, 4, 2}, Pixel8(0, 6), Pixel8(0, 1), false},
    {"WrapY254And2", false, {254, 60, 0, 1}, {2, 60, 4, 2}, Pixel8(6, 0), Pixel8(2, 0), true},
    {"WrapYMiss", false, {254, 60, 0, 1}, {2, 60, 4, 2}, Pixel8(6, 0), Pixel8(3, 0), false},
    {"BeyondRightLimitStillCollides", false, {20, 250, 0, 1}, {20, 250, 4, 2}, kFull, kFull, true},
    {"HiddenLinesStillCollide", false, {200, 10, 0, 1}, {204, 14, 4, 2}, kFull, kFull, true},
    {"EarlyClockIgnored", false, {50, 60, 0, 0x81}, {50, 60, 4, 2}, kFull, kFull, true},
    {"ColourZeroNeverCollides", false, {50, 60, 0, 0x80}, {50, 60, 4, 2}, kFull, kFull, false},
    {"Large15Apart", true, {50, 60, 0, 1}, {65, 75, 4, 2}, BottomRight16(), kFull, true},
    {"Large16Apart", true, {50, 60, 0, 1}, {66, 75, 4, 2}, BottomRight16(), kFull, false},
    {"LargeRightHalf",
     true,
     {50, 60, 0, 1},
     {50, 68, 4, 2},
     BottomRight16(),
     BottomRight16(),
     false},
    {"LargeWrap", true, {250, 250, 0, 1}, {3, 3, 4, 2}, kFull, kFull, true},
};

INSTANTIATE_TEST_SUITE_P(Pairs, SpriteCollisionTest, testing::ValuesIn(kCollisionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, CollisionFlagIsReadOnceAndKeepsTheFrameFlag) {
  SetPattern(0, kTopLeft);
  SetSprites({{50, 60, 0, 1}, {50, 60, 0, 2}});
  vdp.ReadPort(kControl);  // frame flag now 1
  EXPECT_TRUE(Collides());
  // 0xA0 is the frame flag 0x80 with the collision flag 0x20. GetStatus leaves both set, the first
  // port read returns and clears them, and the second finds 0.
  EXPECT_EQ(vdp.GetStatus(), 0xA0);
  EXPECT_EQ(vdp.ReadPort(kControl), 0xA0);
  EXPECT_EQ(vdp.ReadPort(kControl), 0x00);
  // The next frame's check finds it again; moving one sprite away clears it.
  EXPECT_TRUE(Collides());
  // Moves entry 1 to column 61. The pattern has a single pixel, so one column is enough to part
  // the two.
  Poke(vdp, kAttributes + 4, {50, 61});
  EXPECT_FALSE(Collides());
  EXPECT_EQ(vdp.GetStatus(), 0x80);
}

TEST_F(SpriteTest, CollisionRespectsTheTerminatorAndColourZeroEntries) {
  SetPattern(0, kFull);
  // Entries 0 and 2 overlap, entry 1 has colour 0 and sits on both; the terminator after
  // entry 1 leaves entry 2 out.
  SetSprites({{50, 60, 0, 1}, {50, 60, 0, 0}});
  // Puts the terminator at entry 2, so the sprite written to entry 3 below is never reached,
  // although it overlaps entry 0.
  Poke(vdp, kAttributes + 8, {0xD0, 0, 0, 0});
  Poke(vdp, kAttributes + 12, {50, 60, 0, 3});
  EXPECT_FALSE(Collides());
  // Replacing the terminator puts a coloured sprite on entry 0, and the check must now see the
  // pair past the colour 0 entry between them.
  Poke(vdp, kAttributes + 8, {50, 60, 0, 3});  // entry 2 now counts
  EXPECT_TRUE(Collides());
}

}  // namespace
