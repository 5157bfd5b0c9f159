// SPDX-License-Identifier: MIT
// The raster: the frame's figures, the frame flag's cycle, changes at a line showing from that
// line on, the VRAM access windows and what they lose, and the undocumented modes' pictures.
// The chip runs against a CPU whose counter the test sets, as the CPU sets it for a port
// access.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"
#include "tests/core/video/video_test_support.h"

namespace {

using namespace video_test;

constexpr uint32_t kNtscFrame = 262 * 228;
constexpr uint32_t kLinesBeforePicture = 262 - 192;  // the frame begins at line 192

TEST(RasterTiming, TheConsolesFigures) {
  struct Case {
    VideoStandard standard;
    uint32_t lines, frameCycles, clock;
  };
  const Case cases[] = {{VideoStandard::Ntsc, 262, 59'736, 3'579'545},
                        {VideoStandard::Pal, 313, 71'364, 3'546'895}};
  for (const Case& c : cases) {
    const RasterTiming& timing = TimingOf(c.standard);
    EXPECT_EQ(timing.lines, c.lines);
    EXPECT_EQ(kLineCycles, 228u);
    EXPECT_EQ(timing.FrameCycles(), c.frameCycles);
    EXPECT_EQ(timing.cpuClock, c.clock);
  }
}

class RasterTest : public testing::Test {
 protected:
  void SetUp() override {
    vdp.ConnectNmi(&cpu);
    vdp.SetOwnFrames(true);
    // The first flag a whole frame after cycle 0: the frame in progress began at 0.
    vdp.StartRaster(kNtscFrame - vdp.GetTiming().resetToFlag);
  }
  // The cycle at which picture line `line` begins (its horizontal sync), `at` T-states in.
  static uint32_t LineStart(int line, uint32_t at = 0) {
    return (kLinesBeforePicture + static_cast<uint32_t>(line)) * kLineCycles + at;
  }
  uint8_t StatusAt(uint32_t cycle) {
    cpu.cycles = cycle;
    return vdp.ReadPort(kControl);
  }
  void WriteAt(uint32_t cycle, int port, uint8_t value) {
    cpu.cycles = cycle;
    vdp.WritePort(port, value);
  }
  void RegisterAt(uint32_t cycle, int r, uint8_t value) {
    WriteAt(cycle, kControl, value);
    WriteAt(cycle, kControl, static_cast<uint8_t>(0x80 | r));
  }
  // Writes `count` bytes from `address`, `spacing` T-states apart from `first` (a cycle
  // after the last access); returns how many were lost.
  uint32_t WriteRun(uint32_t first, uint32_t spacing, int count, uint16_t address) {
    cpu.cycles = first - 100;
    SetWriteAddress(vdp, address);
    vdp.ClearLostAccesses();
    for (int i = 0; i < count; ++i) {
      WriteAt(first + static_cast<uint32_t>(i) * spacing, kData, static_cast<uint8_t>(i + 1));
    }
    return vdp.GetLostAccesses().count;
  }
  // Ends the frame at its own end, as the scheduler does.
  void EndFrame() {
    cpu.cycles = vdp.GetFrameEnd() + 3;
    vdp.EndFrame(cpu, vdp.GetFrameEnd());
  }

  Z80Cpu cpu;
  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  VideoProcessor& vdp = *owner;
};

// The flag comes at the start of line 192, a frame after the last, whether or not the
// scheduler has ended the frame yet; after a status read it is back one frame later.
TEST_F(RasterTest, TheFrameFlagComesAtLine192) {
  EXPECT_EQ(StatusAt(kNtscFrame - 1) & VideoProcessor::kStatusFrame, 0);
  EXPECT_NE(StatusAt(kNtscFrame) & VideoProcessor::kStatusFrame, 0);
  EXPECT_EQ(StatusAt(kNtscFrame + 10) & VideoProcessor::kStatusFrame, 0);  // read clears it
  EndFrame();
  EXPECT_EQ(vdp.GetFrameStart(), kNtscFrame);
  EXPECT_EQ(StatusAt(2 * kNtscFrame - 1) & VideoProcessor::kStatusFrame, 0);
  EXPECT_NE(StatusAt(2 * kNtscFrame) & VideoProcessor::kStatusFrame, 0);
}

TEST_F(RasterTest, AfterAResetTheFirstFlagComesAt57271) {
  vdp.StartRaster(1000);
  EXPECT_EQ(StatusAt(1000 + 57'270) & VideoProcessor::kStatusFrame, 0);
  EXPECT_NE(StatusAt(1000 + 57'271) & VideoProcessor::kStatusFrame, 0);
}

// The interrupt output rises with the flag at the chip's own cycle.
TEST_F(RasterTest, TheNmiComesWithTheFlag) {
  RegisterAt(100, 1, 0x60);
  EXPECT_FALSE(vdp.IsInterruptActive());
  StatusAt(kNtscFrame + 5);  // the chip catches up at any status read
  EXPECT_EQ(cpu.nmiPending.load(), 1);
}

// A picture set up in Graphics 1 with every name 1, pattern 1 all ones, colour 0xF1 (white on
// black): a change at line 100 shows from line 100 on, the lines above keep the old state.
class MidFrame : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    cpu.cycles = 0;
    SetRegister(vdp, 0, 0x00);
    SetRegister(vdp, 1, 0xC0);  // display on, Graphics 1
    SetRegister(vdp, 2, 0x06);  // names 0x1800
    SetRegister(vdp, 3, 0x80);  // colours 0x2000
    SetRegister(vdp, 4, 0x00);  // patterns 0x0000
    SetRegister(vdp, 5, 0x36);  // sprite attributes 0x1B00
    SetRegister(vdp, 6, 0x07);  // sprite patterns 0x3800
    SetRegister(vdp, 7, 0x04);  // backdrop dark blue
    Fill(vdp, 0x1800, 768, 0x01);
    Fill(vdp, 0x0008, 8, 0xFF);
    Fill(vdp, 0x2000, 32, 0xF1);
    Poke(vdp, 0x1B00, {0xD0});
    frame.Render(vdp, &layout);  // the depth, from which the frames are drawn as they go
    EndFrame();                  // a frame drawn whole from here
  }
  // The frame as the host takes it once the frame has ended.
  Frame Finish() {
    EndFrame();
    Frame finished(32);
    finished.Render(vdp, &layout);
    return finished;
  }
  static uint32_t Rgb(int colour) { return kChipColours[colour]; }
  uint32_t Line(uint32_t line) const { return vdp.GetFrameStart() + LineStart(0) + line * 228; }

  PixelLayout layout = Layout888();
  Frame frame{32};
};

TEST_F(MidFrame, TheBackdropChangesFromTheLineOn) {
  RegisterAt(Line(100), 7, 0x06);  // before line 100's picture begins
  const Frame f = Finish();
  EXPECT_EQ(f.At(2, 8 + 99), Rgb(4));
  EXPECT_EQ(f.At(2, 8 + 100), Rgb(6));
  EXPECT_EQ(f.At(270, 8 + 191), Rgb(6));
  EXPECT_EQ(f.At(2, 3), Rgb(4));  // the top border came before
}

TEST_F(MidFrame, AChangeAfterALinesPictureBeginsShowsFromTheNextLine) {
  RegisterAt(Line(100) + kPictureStartCycle, 7, 0x06);
  const Frame f = Finish();
  EXPECT_EQ(f.At(2, 8 + 100), Rgb(4));
  EXPECT_EQ(f.At(2, 8 + 101), Rgb(6));
}

TEST_F(MidFrame, TablesChangeFromTheLineOn) {
  struct Case {
    const char* name;
    int r;
    uint8_t value;
    uint32_t after;  // the picture's colour from line 64 on
  };
  // Names 0x1C00 hold 0 (pattern 0: all background); colours 0x2040 hold 0 (backdrop shows);
  // patterns 0x0800 are 0.
  const Case cases[] = {{"name table", 2, 0x07, Rgb(1)},
                        {"colour table", 3, 0x81, Rgb(4)},
                        {"pattern table", 4, 0x01, Rgb(1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    RegisterAt(Line(64), c.r, c.value);
    const Frame f = Finish();
    EXPECT_EQ(f.At(8 + 40, 8 + 63), Rgb(15));
    EXPECT_EQ(f.At(8 + 40, 8 + 64), c.after);
    EXPECT_EQ(f.At(8 + 200, 8 + 191), c.after);
  }
}

// Three backdrops and two name tables in one frame: the backdrop written at lines 64 and
// 128, the name table at 128.
TEST_F(MidFrame, BandsOfBorderAndTwoNameTables) {
  RegisterAt(Line(64), 7, 0x06);
  RegisterAt(Line(128), 7, 0x0C);
  RegisterAt(Line(128) + 20, 2, 0x07);
  const Frame f = Finish();
  EXPECT_EQ(f.At(1, 8 + 10), Rgb(4));
  EXPECT_EQ(f.At(1, 8 + 70), Rgb(6));
  EXPECT_EQ(f.At(1, 8 + 130), Rgb(12));
  EXPECT_EQ(f.At(8 + 40, 8 + 127), Rgb(15));
  EXPECT_EQ(f.At(8 + 40, 8 + 128), Rgb(1));
}

// A sprite moved at line 100 shows at its old place above and its new place below.
TEST_F(MidFrame, ASpriteMovedMidFrame) {
  cpu.cycles = vdp.GetFrameStart() + 10;
  Fill(vdp, 0x3800, 8, 0xFF);
  Poke(vdp, 0x1B00, {95, 16, 0, 0x08, 0xD0});  // 8 x 8 red at lines 96-103, X 16
  const uint32_t at = Line(100);
  WriteAt(at, kControl, 0x01);
  WriteAt(at, kControl, 0x5B);
  WriteAt(at + 40, kData, 200);  // X 200
  const Frame f = Finish();
  EXPECT_EQ(f.At(8 + 16, 8 + 99), Rgb(8));
  EXPECT_EQ(f.At(8 + 200, 8 + 99), Rgb(15));
  EXPECT_EQ(f.At(8 + 16, 8 + 101), Rgb(15));
  EXPECT_EQ(f.At(8 + 200, 8 + 101), Rgb(8));
}

// Without changes the frame drawn as the beam went is the one drawn whole.
TEST_F(MidFrame, AFrameWithoutChangesIsTheWholeDrawing) {
  const Frame drawn = Finish();
  auto whole = std::make_unique<VideoProcessor>();
  SetRegister(*whole, 0, 0x00);
  for (int r = 1; r <= 7; ++r) SetRegister(*whole, r, vdp.GetRegisters()[r]);
  SetWriteAddress(*whole, 0);
  for (uint8_t b : vdp.GetVram()) whole->WritePort(kData, b);
  Frame expected(32);
  expected.Render(*whole, &layout);
  EXPECT_TRUE(drawn.bytes == expected.bytes);
}

// The fifth-sprite flag is set on the line where the fifth sprite is: a status read before
// that line does not see it.
TEST_F(MidFrame, TheFifthSpriteIsFoundOnItsLine) {
  cpu.cycles = vdp.GetFrameStart() + 10;
  Poke(vdp, 0x1B00,
       {119, 0, 0, 1, 119, 20, 0, 1, 119, 40, 0, 1, 119, 60, 0, 1, 119, 80, 0, 1, 0xD0});
  EXPECT_EQ(StatusAt(Line(100)) & VideoProcessor::kStatusFifthSprite, 0);
  const uint8_t status = StatusAt(Line(121));
  EXPECT_NE(status & VideoProcessor::kStatusFifthSprite, 0);
  EXPECT_EQ(status & VideoProcessor::kStatusSpriteNumber, 4);
}

// Writes 128 bytes at each spacing from line 64 of the picture. In Graphics 1 and 2 the
// counts that land are openMSX's for the same loop within a byte or two (74 at 12 T, 102 at
// 17, 117 at 19, 120 at 22, 126 at 25, here from 58 T-states into the line: at 19 T, twelve
// writes a line, the count depends on where in the line the loop starts); at no phase of
// the line is one lost from 26 T on (Multicolor: 25 T; Text: any spacing from 12 T).
TEST_F(MidFrame, WritesLandAsTheWindowsLetThem) {
  struct Reference {
    uint32_t spacing, landed;
  };
  const Reference openMsx[] = {{12, 74}, {17, 102}, {19, 117}, {22, 120}, {25, 126}};
  struct Mode {
    const char* name;
    uint8_t r0, r1;
    uint32_t safe;  // the closest spacing at which nothing is lost
    bool againstOpenMsx;
  };
  const Mode modes[] = {{"Graphics 1", 0x00, 0xC0, 26, true},
                        {"Graphics 2", 0x02, 0xC0, 26, true},
                        {"Multicolor", 0x00, 0xC8, 25, false},
                        {"Text", 0x00, 0xD0, 12, false}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    RegisterAt(vdp.GetFrameStart() + 1, 0, mode.r0);
    RegisterAt(vdp.GetFrameStart() + 2, 1, mode.r1);
    for (const Reference& ref : openMsx) {
      if (!mode.againstOpenMsx) break;
      EndFrame();  // each run in a frame of its own
      const uint32_t lost = WriteRun(Line(64) + 58, ref.spacing, 128, 0x3000);
      EXPECT_NEAR(128.0 - lost, ref.landed, 2.0) << ref.spacing << " T";
    }
    for (uint32_t spacing = mode.safe; spacing <= 40; ++spacing) {
      for (uint32_t phase = 0; phase < kLineCycles; phase += 3) {
        EndFrame();
        ASSERT_EQ(WriteRun(Line(64) + phase, spacing, 128, 0x3000), 0u)
            << spacing << " T from " << phase;
      }
    }
    if (mode.safe > 12) {
      uint32_t lost = 0;
      for (uint32_t phase = 0; phase < kLineCycles; ++phase) {
        EndFrame();
        lost += WriteRun(Line(64) + phase, mode.safe - 1, 128, 0x3000);
      }
      EXPECT_GT(lost, 0u) << "one T-state closer";
    }
  }
}

// A lost write leaves its byte in the place of the one waiting: the address moves on once.
TEST_F(MidFrame, ALostWriteReplacesTheOneWaiting) {
  const uint32_t at = Line(64) + 60;
  cpu.cycles = at - 100;
  SetWriteAddress(vdp, 0x3000);
  WriteAt(at, kData, 0x11);
  WriteAt(at + 12, kData, 0x22);  // before the first was served
  WriteAt(at + 60, kData, 0x33);
  EXPECT_EQ(vdp.PeekVram(0x3000), 0x22);
  EXPECT_EQ(vdp.PeekVram(0x3001), 0x33);
  EXPECT_EQ(vdp.GetLostAccesses().count, 1u);
  EXPECT_EQ(vdp.GetLostAccesses().firstAddress, 0x3000);
}

// A read too soon after the last returns the byte that one returned.
TEST_F(MidFrame, AReadTooSoonReturnsTheLastByteAgain) {
  cpu.cycles = 0;
  Poke(vdp, 0x3000, {0xA1, 0xA2, 0xA3});
  const uint32_t at = Line(64) + 60;
  cpu.cycles = at - 100;
  SetReadAddress(vdp, 0x3000);
  cpu.cycles = at;
  EXPECT_EQ(vdp.ReadPort(kData), 0xA1);
  cpu.cycles = at + 12;
  EXPECT_EQ(vdp.ReadPort(kData), 0xA1);
  cpu.cycles = at + 60;
  EXPECT_EQ(vdp.ReadPort(kData), 0xA2);
  EXPECT_EQ(vdp.GetLostAccesses().count, 1u);
}

// In the vertical blank, with the display off, or with the windows off, every access lands.
TEST_F(MidFrame, NothingIsLostOutsideThePictureOrWithTheDisplayOff) {
  EXPECT_EQ(WriteRun(vdp.GetFrameStart() + 300, 12, 128, 0x3000), 0u) << "vertical blank";
  RegisterAt(Line(10), 1, 0x80);
  EXPECT_EQ(WriteRun(Line(20), 12, 128, 0x3000), 0u) << "display off";
  RegisterAt(Line(40), 1, 0xC0);
  vdp.SetAccessWindows(false);
  EXPECT_EQ(WriteRun(Line(64), 12, 128, 0x3000), 0u) << "windows off";
  vdp.SetAccessWindows(true);
  EndFrame();
  EXPECT_GT(WriteRun(Line(64), 12, 128, 0x3000), 0u) << "windows on again";
}

// The undocumented modes, on a line of a small fixture: names 0x1800 all 1, pattern 1
// 0xA5 on every line, text colour white on a dark blue backdrop.
TEST(UndocumentedModes, Pictures) {
  auto vdp = std::make_unique<VideoProcessor>();
  SetRegister(*vdp, 2, 0x06);
  SetRegister(*vdp, 4, 0x00);
  SetRegister(*vdp, 7, 0xF4);
  Fill(*vdp, 0x1800, 960, 0x01);
  Fill(*vdp, 0x0008, 8, 0xA5);
  Poke(*vdp, 0x0008, {0x5C});   // multicolor's first block: light blue left, dark green right
  Fill(*vdp, 0x0808, 8, 0x3E);  // the second third's patterns, for the banded modes
  const PixelLayout layout = Layout888();
  Frame f(32);

  // M1 with M2: four text-colour pixels and two of the backdrop, 40 times from column 16.
  SetRegister(*vdp, 0, 0x00);
  SetRegister(*vdp, 1, 0x58);
  EXPECT_EQ(vdp->GetScreenMode(), ScreenMode::Stripes);
  ASSERT_TRUE(f.Render(*vdp, &layout));
  for (int x = 0; x < 240; ++x) {
    EXPECT_EQ(f.At(16 + x, 8 + 77), kChipColours[x % 6 < 4 ? 15 : 4]) << x;
  }
  EXPECT_EQ(f.At(15, 8 + 77), kChipColours[4]);
  EXPECT_EQ(f.At(256, 8 + 77), kChipColours[4]);

  // M1 with M3: text, whose names in the second third pick the second 256 patterns.
  SetRegister(*vdp, 0, 0x02);
  SetRegister(*vdp, 1, 0x50);
  SetRegister(*vdp, 4, 0x03);
  EXPECT_EQ(vdp->GetScreenMode(), ScreenMode::TextBanded);
  ASSERT_TRUE(f.Render(*vdp, &layout));
  const auto textPixel = [&](int bits, int column) {
    return kChipColours[(bits << column) & 0x80 ? 15 : 4];
  };
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(f.At(16 + x, 8 + 1), textPixel(0xA5, x)) << x;   // first third, line 1
    EXPECT_EQ(f.At(16 + x, 8 + 65), textPixel(0x3E, x)) << x;  // second third
  }

  // M2 with M3: multicolor whose blocks in the second third come from the second 256.
  Poke(*vdp, 0x0808, {0x2D});
  SetRegister(*vdp, 1, 0x48);
  EXPECT_EQ(vdp->GetScreenMode(), ScreenMode::MulticolorBanded);
  ASSERT_TRUE(f.Render(*vdp, &layout));
  EXPECT_EQ(f.At(8 + 0, 8 + 0), kChipColours[5]);
  EXPECT_EQ(f.At(8 + 4, 8 + 0), kChipColours[12]);
  EXPECT_EQ(f.At(8 + 0, 8 + 64), kChipColours[2]);
  EXPECT_EQ(f.At(8 + 4, 8 + 64), kChipColours[13]);
}

}  // namespace
