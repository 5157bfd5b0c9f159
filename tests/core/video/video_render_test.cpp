// SPDX-License-Identifier: MIT
// The four screen modes at the four depths: small VRAM fixtures and the pixels they give.
#include <gtest/gtest.h>

#include <memory>

#include "core/video/mode_renderers.h"
#include "core/video/video_processor.h"
#include "tests/core/video/video_test_support.h"

namespace {

using namespace video_test;

bool InGraphicsPicture(int x, int y) {
  return x >= 8 && x < 264 && y >= 8 && y < 200;
}
bool InTextPicture(int x, int y) {
  return x >= 16 && x < 256 && y >= 8 && y < 200;
}

class RenderTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Distinct 8-bit host values, so a wrong entry shows.
    for (int i = 0; i < 16; ++i) vdp.SetColorMapEntry(static_cast<int8_t>(i), 0x40 + i);
    vdp.SetColorMapEntry(16, 0x3F);
  }

  // What chip colour n must look like with the current backdrop at this depth.
  uint32_t Expected(int n) const {
    const int backdrop = vdp.GetBackdropColor();
    if (depth == 8) return n != 0 ? 0x40 + n : (backdrop != 0 ? 0x40 + backdrop : 0x3F);
    return ExpectedPixel(depth, kChipColours[n == 0 ? backdrop : n]);
  }

  bool Render() { return frame.Render(vdp, &layout); }

  // Graphics1: names 0x1800, colours 0x2000, patterns 0x0000, no sprites.
  void SetUpGraphics1(uint8_t r1, uint8_t r7) {
    SetRegister(vdp, 0, 0x00);
    SetRegister(vdp, 1, r1);
    SetRegister(vdp, 2, 0x06);
    SetRegister(vdp, 3, 0x80);
    SetRegister(vdp, 4, 0x00);
    SetRegister(vdp, 5, 0x36);
    SetRegister(vdp, 6, 0x07);
    SetRegister(vdp, 7, r7);
    Poke(vdp, 0x1B00, {0xD0});
  }

  const int depth = GetParam();
  PixelLayout layout = LayoutFor(depth);
  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  VideoProcessor& vdp = *owner;
  Frame frame{depth};
};

// R0 and R1 of each mode, display blanked.
const struct {
  const char* mode;
  uint8_t r0, r1;
} kModes[] = {{"Text", 0x00, 0x10},
              {"Graphics1", 0x00, 0x00},
              {"Graphics2", 0x02, 0x00},
              {"Multicolor", 0x00, 0x08}};

TEST_P(RenderTest, BlankedDisplayFillsTheWholeFrameWithTheBackdrop) {
  for (const auto& m : kModes) {
    for (uint8_t backdrop : {4, 0, 15}) {
      SCOPED_TRACE(testing::Message() << m.mode << " backdrop " << int{backdrop});
      vdp.Reset();
      SetRegister(vdp, 1, m.r1);
      SetRegister(vdp, 0, m.r0);
      SetRegister(vdp, 7, static_cast<uint8_t>(0xF0 | backdrop));
      // A picture and a sprite that must not show.
      Fill(vdp, 0x0000, 0x4000, 0xFF);
      Poke(vdp, 0x0000, {50, 50, 0, 0x0F, 0xD0});
      frame = Frame(depth);
      ASSERT_TRUE(Render());
      const uint32_t want = Expected(backdrop);
      EXPECT_TRUE(FrameMatches(frame, [&](int, int) { return want; }));
    }
  }
}

TEST_P(RenderTest, Graphics1CellsShowPatternAndColourInsideABackdropBorder) {
  for (uint8_t backdrop : {7, 0}) {
    SCOPED_TRACE(testing::Message() << "backdrop " << int{backdrop});
    vdp.Reset();
    SetUpGraphics1(0x40, static_cast<uint8_t>(0xF0 | backdrop));
    // Every cell shows name 0 (blank pattern, colour group 0: black on gray), except the
    // cell at row 3, column 5: name 9, colour group 1 = 0x40, dark blue on colour 0.
    const uint8_t rows[8] = {0xA5, 0xFF, 0x00, 0x81, 0x7E, 0x01, 0x80, 0x3C};
    SetWriteAddress(vdp, 0x0000 + 8 * 9);
    for (uint8_t b : rows) vdp.WritePort(kData, b);
    Poke(vdp, 0x2000, {0x1E, 0x40});
    Poke(vdp, 0x1800 + 32 * 3 + 5, {9});
    frame = Frame(depth);
    ASSERT_TRUE(Render());

    EXPECT_TRUE(FrameMatches(frame, [&](int x, int y) {
      if (!InGraphicsPicture(x, y)) return Expected(0);
      const int px = x - 8, py = y - 8;
      if (py / 8 != 3 || px / 8 != 5) return Expected(14);
      const bool set = (rows[py % 8] >> (7 - px % 8)) & 1;
      return set ? Expected(4) : Expected(0);
    }));
  }
}

TEST_P(RenderTest, Graphics2BandsUseTheirOwnPatternsAndColours) {
  SetRegister(vdp, 1, 0x40);
  SetRegister(vdp, 0, 0x02);
  SetRegister(vdp, 2, 0x06);  // names 0x1800, all 0
  SetRegister(vdp, 3, 0xFF);  // colours 0x2000
  SetRegister(vdp, 4, 0x03);  // patterns 0x0000
  SetRegister(vdp, 5, 0x36);
  SetRegister(vdp, 7, 0x05);
  Poke(vdp, 0x1B00, {0xD0});
  // Name 0, band b, line l: pattern and colour from 0x800 * b + l.
  const uint8_t bandPattern[3] = {0xF0, 0x0F, 0xC3};
  auto colourOf = [](int band, int line) {
    return static_cast<uint8_t>(((2 + band) << 4) | (line == 0 ? 0 : 8 + line));
  };
  for (int b = 0; b < 3; ++b) {
    for (int l = 0; l < 8; ++l) {
      const uint8_t pattern = static_cast<uint8_t>(bandPattern[b] ^ l);
      Poke(vdp, static_cast<uint16_t>(0x800 * b + l), {pattern});
      Poke(vdp, static_cast<uint16_t>(0x2000 + 0x800 * b + l), {colourOf(b, l)});
    }
  }
  ASSERT_TRUE(Render());

  EXPECT_TRUE(FrameMatches(frame, [&](int x, int y) {
    if (!InGraphicsPicture(x, y)) return Expected(0);
    const int px = x - 8, py = y - 8, band = py / 64, line = py % 8;
    const uint8_t pattern = static_cast<uint8_t>(bandPattern[band] ^ line);
    const uint8_t colour = colourOf(band, line);
    return ((pattern >> (7 - px % 8)) & 1) ? Expected(colour >> 4) : Expected(colour & 0x0F);
  }));
}

TEST_P(RenderTest, MulticolorBlocksComeFromThePatternTable) {
  SetRegister(vdp, 1, 0x48);
  SetRegister(vdp, 2, 0x06);  // names 0x1800
  SetRegister(vdp, 3, 0x00);  // a colour table at 0x0000: not used in this mode
  SetRegister(vdp, 4, 0x01);  // blocks 0x0800
  SetRegister(vdp, 5, 0x36);
  SetRegister(vdp, 7, 0x01);
  Poke(vdp, 0x1B00, {0xD0});
  Fill(vdp, 0x0000, 0x800, 0x77);  // must not show
  // Name 0: the row's pair of bytes depends on the character row modulo 4.
  Poke(vdp, 0x0800, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12});
  // Name 2 at row 5, column 3 reads its bytes at 8 * 2 + 2 * (5 AND 3).
  Poke(vdp, 0x0800 + 16 + 2, {0x9A, 0x0C});
  Poke(vdp, 0x1800 + 32 * 5 + 3, {2});

  ASSERT_TRUE(Render());
  EXPECT_TRUE(FrameMatches(frame, [&](int x, int y) {
    if (!InGraphicsPicture(x, y)) return Expected(0);
    const int px = x - 8, py = y - 8, row = py / 8;
    const int name = (row == 5 && px / 8 == 3) ? 2 : 0;
    const uint8_t pair = vdp.PeekVram(0x0800 + 8 * name + 2 * (row & 3) + (py % 8 >= 4 ? 1 : 0));
    return Expected(px % 8 < 4 ? pair >> 4 : pair & 0x0F);
  }));
  // The block with colour 0 shows the backdrop (1, black).
  EXPECT_EQ(frame.At(8 + 24, 8 + 40 + 4), Expected(1));
}

// With the display on, the border follows every change of the backdrop colour.
TEST_P(RenderTest, BorderShowsTheBackdropAfterAnR7Change) {
  for (const auto& m : kModes) {
    SCOPED_TRACE(m.mode);
    vdp.Reset();
    SetRegister(vdp, 1, static_cast<uint8_t>(m.r1 | 0x40));
    SetRegister(vdp, 0, m.r0);
    SetRegister(vdp, 5, 0x36);
    Fill(vdp, 0x0000, 0x4000, 0xFF);  // a white picture (text: black on the backdrop)
    Poke(vdp, 0x1B00, {0xD0});
    frame = Frame(depth);
    for (uint8_t r7 : {0x14, 0x1D, 0x10}) {
      SetRegister(vdp, 7, r7);
      ASSERT_TRUE(Render());
      const bool text = m.r1 & 0x10;
      for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{
               {0, 0}, {271, 207}, {7, 100}, {264, 100}, {100, 7}, {100, 200}}) {
        EXPECT_EQ(frame.At(x, y), Expected(0)) << x << "," << y << " R7 " << int{r7};
      }
      // Text mode's picture is 240 pixels wide: eight more border columns a side.
      EXPECT_EQ(frame.At(15, 50) == Expected(0), text);
      EXPECT_EQ(frame.At(256, 50) == Expected(0), text);
    }
  }
}

TEST_P(RenderTest, TextShowsSixPixelsPerCellInsideABackdropBorder) {
  for (uint8_t r7 : {0xF4, 0x04}) {  // white on dark blue; text colour 0 = the backdrop
    SCOPED_TRACE(testing::Message() << "R7 " << std::hex << int{r7});
    vdp.Reset();
    SetRegister(vdp, 1, 0x50);
    SetRegister(vdp, 2, 0x02);  // names 0x0800
    SetRegister(vdp, 4, 0x02);  // patterns 0x1000
    SetRegister(vdp, 7, r7);
    // Name 1 at row 2, column 39 (the last): rows with the two low bits set never show them.
    const uint8_t rows[8] = {0xFF, 0x03, 0xFC, 0xA8, 0x54, 0x80, 0x04, 0x00};
    SetWriteAddress(vdp, 0x1000 + 8);
    for (uint8_t b : rows) vdp.WritePort(kData, b);
    Poke(vdp, 0x0800 + 40 * 2 + 39, {1});
    Poke(vdp, 0x0800 + 40 * 23, {1});  // the first cell of the last row
    frame = Frame(depth);
    ASSERT_TRUE(Render());

    const int text = r7 >> 4;
    EXPECT_TRUE(FrameMatches(frame, [&](int x, int y) {
      if (!InTextPicture(x, y)) return Expected(0);
      const int px = x - 16, py = y - 8, row = py / 8, column = px / 6;
      const bool named = (row == 2 && column == 39) || (row == 23 && column == 0);
      const bool set = named && ((rows[py % 8] >> (7 - px % 6)) & 1);
      return set ? Expected(text) : Expected(0);
    }));
  }
}

// Colour 0 is the backdrop however the host set its map (the runner and the libretro core
// set every entry, 0 as well, before each frame) and after a reset (backdrop 0 again).
TEST_P(RenderTest, TransparentPixelsShowTheBackdropWhateverTheMapSays) {
  // Every pattern and colour 0: the whole picture transparent, over a blue backdrop.
  SetUpGraphics1(0x40, 0x04);
  for (int i = 0; i < 16; ++i) vdp.SetColorMapEntry(static_cast<int8_t>(i), 0x40 + i);
  vdp.SetColorMapEntry(16, 0x3F);
  ASSERT_TRUE(Render());
  EXPECT_TRUE(FrameMatches(frame, [&](int, int) { return Expected(4); }));
  EXPECT_EQ(frame.At(100, 100), Expected(4));

  SetRegister(vdp, 7, 0x06);
  ASSERT_TRUE(Render());
  EXPECT_EQ(frame.At(100, 100), Expected(6));
  vdp.Reset();  // blanked, backdrop 0
  frame = Frame(depth);
  ASSERT_TRUE(Render());
  ASSERT_EQ(vdp.GetBackdropColor(), 0);
  EXPECT_TRUE(FrameMatches(frame, [&](int, int) { return Expected(0); }));
  EXPECT_NE(frame.At(100, 100), Expected(6));
}

INSTANTIATE_TEST_SUITE_P(Depths, RenderTest, testing::Values(8, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bpp"; });

class RenderCallTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRegister(vdp, 1, 0x00);  // Graphics1, blanked
    SetRegister(vdp, 7, 0x0F);  // white backdrop
  }
  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  VideoProcessor& vdp = *owner;
};

TEST_F(RenderCallTest, UnsupportedDepthOrMissingLayoutDrawsNothing) {
  const PixelLayout layout = Layout565();
  for (int depth : {0, 1, 4, 12, 15, 31, 64, 255}) {
    Frame frame(32);
    EXPECT_FALSE(vdp.Render(frame.bytes.data(), static_cast<uint8_t>(depth), 272 * 4, &layout))
        << depth;
    EXPECT_EQ(vdp.GetCurrentDepth(), -1);
    EXPECT_TRUE(FrameMatches(frame, [&](int, int) { return frame.Marker(); }));
  }

  Frame frame(16);
  EXPECT_FALSE(frame.Render(vdp, nullptr));
  EXPECT_TRUE(FrameMatches(frame, [&](int, int) { return frame.Marker(); }));
  EXPECT_EQ(vdp.GetCurrentDepth(), -1);
  EXPECT_TRUE(frame.Render(vdp, &layout));
  EXPECT_EQ(vdp.GetCurrentDepth(), 16);
  EXPECT_EQ(frame.At(0, 0), 0xE71Cu);

  EXPECT_FALSE(vdp.Render(nullptr, 16, 272 * 2, &layout));
  // The 8-bit set needs no layout.
  Frame frame8(8);
  EXPECT_TRUE(frame8.Render(vdp, nullptr));
  EXPECT_EQ(frame8.At(271, 207), 15u);
}

TEST_F(RenderCallTest, LayoutIsTakenOnlyWhenTheDepthChanges) {
  SetRegister(vdp, 7, 0x07);  // cyan: red 0x40, green 0xC0, blue 0xE0
  const PixelLayout rgb = Layout888();
  const PixelLayout bgr = MakePixelLayout(32, 0x0000FF, 0x00FF00, 0xFF0000);
  Frame frame(32);
  ASSERT_TRUE(frame.Render(vdp, &rgb));
  EXPECT_EQ(frame.At(10, 10), 0x0040C0E0u);
  ASSERT_TRUE(frame.Render(vdp, &bgr));
  EXPECT_EQ(frame.At(10, 10), 0x0040C0E0u);  // same depth: old layout kept
  Frame frame8(8);
  ASSERT_TRUE(frame8.Render(vdp, nullptr));
  ASSERT_TRUE(frame.Render(vdp, &bgr));
  EXPECT_EQ(frame.At(10, 10), 0x00E0C040u);
  EXPECT_EQ(vdp.GetPixelLayout().redShift, 0);
}

TEST_F(RenderCallTest, ColourConversionFollowsTheLayout) {
  const struct {
    const char* name;
    int depth;
    uint32_t red, green, blue;
    int colour;
    uint32_t pixel;
  } cases[] = {
      {"565White", 16, 0xF800, 0x07E0, 0x001F, 15, 0xE71C},
      {"555White", 16, 0x7C00, 0x03E0, 0x001F, 15, 0x739C},
      {"565MediumGreen", 16, 0xF800, 0x07E0, 0x001F, 2, 0x2604},
      {"565Bgr", 16, 0x001F, 0x07E0, 0xF800, 8, 0x211C},
      {"888MediumGreen", 32, 0xFF0000, 0x00FF00, 0x0000FF, 2, 0x0020C020},
      {"888Magenta", 32, 0xFF0000, 0x00FF00, 0x0000FF, 13, 0x00C040A0},
      {"888High", 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 13, 0xC040A000},
      {"24IgnoresLayout", 24, 0x0000FF, 0x00FF00, 0xFF0000, 13, 0x00C040A0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fresh = std::make_unique<VideoProcessor>();
    SetRegister(*fresh, 1, 0x00);
    SetRegister(*fresh, 7, static_cast<uint8_t>(c.colour));
    const PixelLayout layout = MakePixelLayout(c.depth, c.red, c.green, c.blue);
    Frame frame(c.depth);
    ASSERT_TRUE(frame.Render(*fresh, &layout));
    EXPECT_EQ(frame.At(100, 100), c.pixel);
  }
}

TEST(PixelLayoutTest, MadeFromChannelMasks) {
  const struct {
    int bpp;
    uint32_t red, green, blue;
    PixelLayout expected;  // blue, green, red max; shifts; losses
  } cases[] = {
      {16, 0xF800, 0x07E0, 0x001F, {31, 63, 31, 0, 5, 11, 3, 2, 3}},
      {16, 0x7C00, 0x03E0, 0x001F, {31, 31, 31, 0, 5, 10, 3, 3, 3}},
      {32, 0xFF0000, 0x00FF00, 0x0000FF, {255, 255, 255, 0, 8, 16, 2, 2, 2}},
      {24, 0x0000FF, 0x00FF00, 0xFF0000, {255, 255, 255, 16, 8, 0, 2, 2, 2}},
      {8, 0xE0, 0x1C, 0x03, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const PixelLayout l = MakePixelLayout(c.bpp, c.red, c.green, c.blue);
    const PixelLayout& e = c.expected;
    SCOPED_TRACE(testing::Message() << c.bpp << " " << std::hex << c.red);
    EXPECT_EQ(l.blueMax, e.blueMax);
    EXPECT_EQ(l.greenMax, e.greenMax);
    EXPECT_EQ(l.redMax, e.redMax);
    EXPECT_EQ(l.blueShift, e.blueShift);
    EXPECT_EQ(l.greenShift, e.greenShift);
    EXPECT_EQ(l.redShift, e.redShift);
    EXPECT_EQ(l.blueLoss, e.blueLoss);
    EXPECT_EQ(l.greenLoss, e.greenLoss);
    EXPECT_EQ(l.redLoss, e.redLoss);
  }
}

TEST_F(RenderCallTest, BadLayoutShiftsDoNotBreakRendering) {
  PixelLayout wild;
  wild.redShift = 200;
  wild.greenShift = 33;
  wild.blueLoss = 250;
  for (uint8_t depth : {16, 32}) {
    auto fresh = std::make_unique<VideoProcessor>();
    SetRegister(*fresh, 1, 0x00);
    SetRegister(*fresh, 7, 0x0F);
    Frame frame(depth);
    EXPECT_TRUE(frame.Render(*fresh, &wild));
  }
}

TEST_F(RenderCallTest, RowsStartAPitchApartWhateverThePitch) {
  // Graphics1 with one dark blue pixel at the left end of picture line 92 (frame row 100).
  SetRegister(vdp, 1, 0x40);
  SetRegister(vdp, 2, 0x06);
  SetRegister(vdp, 3, 0x80);
  SetRegister(vdp, 5, 0x36);
  SetRegister(vdp, 7, 0x01);
  Poke(vdp, 0x1B00, {0xD0});
  Poke(vdp, 0x2000, {0xF1, 0x41});        // group 0: white on black; group 1: dark blue on black
  Poke(vdp, 0x0000 + 8 * 8 + 4, {0x80});  // name 8, line 4
  Poke(vdp, 0x1800 + 32 * 11, {8});       // character row 11: picture line 88 + 4
  const PixelLayout rgb = Layout888();

  {
    Frame frame(24, 832);  // not a multiple of 3
    ASSERT_TRUE(frame.Render(vdp, &rgb));
    const size_t at = 100 * 832 + 8 * 3;
    EXPECT_EQ(frame.bytes[at], 0xE0);  // blue, green, red of dark blue
    EXPECT_EQ(frame.bytes[at + 1], 0x20);
    EXPECT_EQ(frame.bytes[at + 2], 0x20);
    EXPECT_EQ(frame.bytes[at + 3], 0x00);  // the next pixel: black
    // Bytes between the end of a row and the next row's start are never written.
    for (int row = 0; row < 208; ++row) {
      for (size_t i = 272 * 3; i < 832; ++i) ASSERT_EQ(frame.bytes[row * 832 + i], 0xA5);
    }
  }
  {
    // Bottom-up buffer: the frame's first row is the buffer's last.
    const int32_t rowBytes = 272 * 4;
    Frame frame(32);
    uint8_t* top = frame.bytes.data() + 207 * rowBytes;
    ASSERT_TRUE(vdp.Render(top, 32, -rowBytes, &rgb));
    EXPECT_EQ(frame.At(8, 207 - 100), 0x002020E0u);
    EXPECT_EQ(frame.At(9, 207 - 100), 0x00000000u);
    EXPECT_EQ(frame.At(8, 207 - 99), 0x00000000u);
    EXPECT_EQ(frame.At(8, 0), 0x00000000u);    // frame row 207: the border, black
    EXPECT_EQ(frame.At(8, 207), 0x00000000u);  // frame row 0
  }
}

}  // namespace

namespace {

// The AVX2 build of the renderers must draw exactly what the portable one draws.
TEST(RendererFlavourTest, EveryFlavourDrawsTheSameFrames) {
  if (!HasRendererFlavour(RendererFlavour::Avx2)) GTEST_SKIP() << "host has no AVX2";
  auto vdp = std::make_unique<VideoProcessor>();
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  const struct {
    uint8_t r0, r1;
  } modes[] = {{0x00, 0x50}, {0x00, 0x40}, {0x02, 0x40}, {0x00, 0x48}, {0x02, 0x00}};
  for (int depth : {8, 16, 24, 32}) {
    for (const auto& m : modes) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << depth << " bpp, R1 " << std::hex << int{m.r1});
        vdp->Reset();
        SetWriteAddress(*vdp, 0);
        for (int i = 0; i < 0x4000; ++i) vdp->WritePort(kData, next());
        // Rounds: 8 x 8 sprites, 16 x 16, 16 x 16 magnified with the sprite limit.
        constexpr uint8_t kSpriteBits[3] = {0x00, 0x02, 0x03};
        SetRegister(*vdp, 1, static_cast<uint8_t>(m.r1 | kSpriteBits[round]));
        vdp->SetSpriteLimit(round == 2);
        SetRegister(*vdp, 0, m.r0);
        for (int r = 2; r <= 7; ++r) SetRegister(*vdp, r, next());
        const PixelLayout layout = LayoutFor(depth);
        const int32_t pitch = 272 * depth / 8 + 5;
        Frame warmUp(depth, pitch);
        ASSERT_TRUE(warmUp.Render(*vdp, &layout));  // installs the depth and its layout

        const int mode = static_cast<int>(vdp->GetScreenMode());
        Frame portable(depth, pitch), avx2(depth, pitch);
        FindRendererSet(static_cast<uint8_t>(depth), RendererFlavour::Portable)
            ->modes[mode](*vdp, portable.bytes.data(), pitch, 0, kFrameRows);
        FindRendererSet(static_cast<uint8_t>(depth), RendererFlavour::Avx2)
            ->modes[mode](*vdp, avx2.bytes.data(), pitch, 0, kFrameRows);
        EXPECT_TRUE(portable.bytes == avx2.bytes);
        EXPECT_TRUE(warmUp.bytes == avx2.bytes);
      }
    }
  }
}

}  // namespace
