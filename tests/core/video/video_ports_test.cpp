// SPDX-License-Identifier: MIT
// Ports, registers, status and the end-of-frame interrupt.
#include <gtest/gtest.h>

#include <memory>

#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"
#include "tests/core/video/video_test_support.h"

namespace {

using namespace video_test;

class VideoPortsTest : public testing::Test {
 protected:
  uint8_t Status() { return vdp.ReadPort(kControl); }
  uint8_t Data() { return vdp.ReadPort(kData); }

  // 16 KB of VRAM and more: on the heap, not on the test's stack.
  std::unique_ptr<VideoProcessor> owner = std::make_unique<VideoProcessor>();
  VideoProcessor& vdp = *owner;
};

TEST_F(VideoPortsTest, ResetStateIsBlankedTextWithoutNmi) {
  SetRegister(vdp, 1, 0xE2);
  SetRegister(vdp, 2, 0x0E);
  SetRegister(vdp, 7, 0xF4);
  Poke(vdp, 0x1000, {0x55});
  SetReadAddress(vdp, 0x0200);
  vdp.WritePort(kControl, 0x12);  // leave half a pair pending
  vdp.Reset();

  EXPECT_EQ(vdp.GetScreenMode(), ScreenMode::Text);
  EXPECT_EQ(vdp.GetRegisters(), (std::array<uint8_t, 8>{0x00, 0x10, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(vdp.IsDisplayEnabled());
  EXPECT_FALSE(vdp.IsNmiEnabled());
  EXPECT_TRUE(vdp.IsAwaitingFirstByte());
  EXPECT_EQ(vdp.GetAddress(), 0);
  EXPECT_EQ(vdp.GetReadAhead(), 0);
  EXPECT_EQ(vdp.GetStatus(), 0);
  EXPECT_FALSE(vdp.IsInterruptActive());
  EXPECT_EQ(vdp.GetTextColor(), 0);
  EXPECT_EQ(vdp.GetBackdropColor(), 0);
  EXPECT_EQ(vdp.GetNameTable(), 0);
  for (uint8_t b : vdp.GetVram()) ASSERT_EQ(b, 0);
}

// The two bytes make the 14-bit address whatever the second byte's top bits say; a read
// set-up then fetches the first byte and moves on.
TEST_F(VideoPortsTest, ControlPairsSetTheAddressAndRegisters) {
  struct Case {
    uint8_t first, second;
    uint16_t address;
    int16_t readAhead;  // -1: not fetched (stays 0)
    int reg;            // -1: no register changes
    uint8_t regValue;
  };
  const Case cases[] = {
      {0x34, 0x12, 0x1235, 0x34, -1, 0},  // top bits 00: read set-up
      {0x34, 0x52, 0x1234, -1, -1, 0},    // top bits 01: write set-up
      {0xFF, 0x7F, 0x3FFF, -1, -1, 0},
      {0xFF, 0x3F, 0x0000, 0xFF, -1, 0},  // the fetch wraps the address
      {0x05, 0x87, 0x0705, -1, 7, 0x05},  // a register write leaves the address so
      {0x0E, 0x82, 0x020E, -1, 2, 0x0E},
      {0x0E, 0x8A, 0x0A0E, -1, 2, 0x0E},  // register number taken modulo 8
      {0xAA, 0xC3, 0x03AA, -1, -1, 0},    // top bits 11: no register
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.first} << " " << int{c.second});
    vdp.Reset();
    // Each byte holds its address's low byte.
    for (int a = 0; a < 0x4000; ++a) vdp.WritePort(kData, static_cast<uint8_t>(a));
    Control(vdp, 0x00, 0x40);  // address 0: the writes above leave the latch at 0xFF
    const auto registersBefore = vdp.GetRegisters();
    Control(vdp, c.first, c.second);
    EXPECT_EQ(vdp.GetAddress(), c.address);
    EXPECT_EQ(vdp.GetReadAhead(), c.readAhead >= 0 ? c.readAhead : 0xFF);
    auto expected = registersBefore;
    if (c.reg >= 0) expected[c.reg] = c.regValue;
    EXPECT_EQ(vdp.GetRegisters(), expected);
    EXPECT_TRUE(vdp.IsAwaitingFirstByte());
  }
}

TEST_F(VideoPortsTest, RegisterSevenSetsTextAndBackdropColours) {
  Control(vdp, 0x05, 0x87);
  EXPECT_EQ(vdp.GetBackdropColor(), 5);
  EXPECT_EQ(vdp.GetTextColor(), 0);
  SetRegister(vdp, 7, 0xF4);
  EXPECT_EQ(vdp.GetBackdropColor(), 4);
  EXPECT_EQ(vdp.GetTextColor(), 15);
}

// Port sequences as programs write them, on VRAM whose bytes 0x0100-0x0103 are 11 22 33 44.
TEST_F(VideoPortsTest, PortSequencesShareOneAddressAndTheReadAheadLatch) {
  enum Kind { kCtrl, kWrite, kRead, kStatus };
  struct Step {
    Kind kind;
    uint8_t value;  // written, or expected from a read
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint16_t address;                                // afterwards
    std::vector<std::pair<uint16_t, uint8_t>> vram;  // bytes expected afterwards
  };
  const Case cases[] = {
      {"ReadAheadComesBeforeTheAddressedByte",
       {{kCtrl, 0x00}, {kCtrl, 0x01}, {kRead, 0x11}, {kRead, 0x22}, {kRead, 0x33}},
       0x0104,
       {}},
      // A data write loads the latch: the next read returns the written byte.
      {"WriteThenReadReturnsTheWrittenByte",
       {{kCtrl, 0x01}, {kCtrl, 0x41}, {kWrite, 0x99}, {kRead, 0x99}, {kRead, 0x33}},
       0x0104,
       {{0x0101, 0x99}}},
      // Reads after a write set-up: first the latch, then the bytes from the address.
      {"WriteAddressThenRead",
       {{kCtrl, 0x00}, {kCtrl, 0x01}, {kCtrl, 0x02}, {kCtrl, 0x41}, {kRead, 0x11}, {kRead, 0x33}},
       0x0104,
       {}},
      // One control byte sets the low byte; the data write that follows goes there and
      // ends the pair.
      {"OneControlByteThenData",
       {{kCtrl, 0x00}, {kCtrl, 0x41}, {kCtrl, 0x03}, {kWrite, 0x55}, {kCtrl, 0x00}, {kCtrl, 0x42}},
       0x0200,
       {{0x0103, 0x55}}},
      {"OneControlByteThenRead",
       {{kCtrl, 0x00}, {kCtrl, 0x01}, {kCtrl, 0x00}, {kRead, 0x11}, {kCtrl, 0x02}, {kCtrl, 0x41}},
       0x0102,
       {}},
      // A status read restarts the pair: 0x34 then 0x84 would have written R4.
      {"StatusReadBetweenTheControlBytes",
       {{kCtrl, 0x34}, {kStatus, 0x00}, {kCtrl, 0x00}, {kCtrl, 0x42}},
       0x0200,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vdp.Reset();
    Poke(vdp, 0x0100, {0x11, 0x22, 0x33, 0x44});
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case kCtrl: vdp.WritePort(kControl, step.value); break;
        case kWrite: vdp.WritePort(kData, step.value); break;
        case kRead: EXPECT_EQ(Data(), step.value); break;
        case kStatus: EXPECT_EQ(Status(), step.value); break;
      }
    }
    EXPECT_EQ(vdp.GetAddress(), c.address);
    EXPECT_TRUE(vdp.IsAwaitingFirstByte());
    EXPECT_EQ(vdp.GetRegisters()[4], 0x00);
    for (const auto& [at, value] : c.vram) EXPECT_EQ(vdp.PeekVram(at), value) << at;
  }
}

TEST_F(VideoPortsTest, DataPortsOnEveryEvenPortAndControlOnEveryOdd) {
  vdp.WritePort(0xA1, 0x00);
  vdp.WritePort(0xB3, 0x50);  // write address 0x1000, pair spread over two odd ports
  vdp.WritePort(0xA0, 0x66);
  vdp.WritePort(0xBC, 0x77);
  EXPECT_EQ(vdp.PeekVram(0x1000), 0x66);
  EXPECT_EQ(vdp.PeekVram(0x1001), 0x77);
  vdp.WritePort(0xA5, 0x01);
  vdp.WritePort(0xA7, 0x10);
  EXPECT_EQ(vdp.ReadPort(0xA2), 0x77);
}

TEST_F(VideoPortsTest, AddressesWrapAt16K) {
  Poke(vdp, 0x3FFF, {0xAB, 0xCD});
  EXPECT_EQ(vdp.PeekVram(0x3FFF), 0xAB);
  EXPECT_EQ(vdp.PeekVram(0x0000), 0xCD);
  EXPECT_EQ(vdp.GetAddress(), 0x0001);
  SetReadAddress(vdp, 0x3FFF);
  EXPECT_EQ(vdp.GetAddress(), 0x0000);
  EXPECT_EQ(Data(), 0xAB);
  EXPECT_EQ(Data(), 0xCD);
  EXPECT_EQ(vdp.GetAddress(), 0x0002);
}

// The frame flag comes with the end of each frame and goes with the status read.
TEST_F(VideoPortsTest, StatusReadsPerFrameWithNmiOff) {
  Z80Cpu cpu;
  EXPECT_EQ(Status(), 0x00);
  EXPECT_EQ(Status(), 0x00);
  EXPECT_FALSE(vdp.EndOfFrame(cpu));
  EXPECT_EQ(vdp.GetStatus(), 0x80);
  EXPECT_EQ(Status(), 0x80);
  EXPECT_EQ(Status(), 0x00);
  // Two frames without a read: one flag, read once.
  vdp.EndOfFrame(cpu);
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(Status(), 0x80);
  EXPECT_EQ(Status(), 0x00);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

TEST_F(VideoPortsTest, StatusReadRestartsTheControlPair) {
  vdp.WritePort(kControl, 0x34);
  EXPECT_EQ(Status(), 0x00);
  // 0x00 is a first byte again, so 0x41 completes a write address of 0x0100.
  Control(vdp, 0x00, 0x41);
  EXPECT_EQ(vdp.GetAddress(), 0x0100);
  EXPECT_EQ(vdp.GetRegisters()[4], 0x00);
}

TEST_F(VideoPortsTest, GetStatusHasNoSideEffects) {
  vdp.WritePort(kControl, 0x34);
  EXPECT_EQ(vdp.GetStatus(), 0);
  EXPECT_EQ(vdp.GetStatus(), 0);
  EXPECT_FALSE(vdp.IsAwaitingFirstByte());
}

struct ModeCase {
  const char* name;
  std::vector<std::pair<int, uint8_t>> writes;  // register, value; applied after reset
  ScreenMode mode;
};

class ModeSelectionTest : public VideoPortsTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSelectionTest, ModeFollowsTheModeBits) {
  std::array<uint8_t, 2> stored = {0x00, 0x10};
  for (const auto& [r, v] : GetParam().writes) {
    SetRegister(vdp, r, v);
    stored[r] = v;
  }
  EXPECT_EQ(vdp.GetScreenMode(), GetParam().mode);
  // Every value is stored, whether or not it selects a mode.
  EXPECT_EQ(vdp.GetRegisters()[0], stored[0]);
  EXPECT_EQ(vdp.GetRegisters()[1], stored[1]);
}

const ModeCase kModeCases[] = {
    {"Reset", {}, ScreenMode::Text},
    {"R1Zero", {{1, 0x00}}, ScreenMode::Graphics1},
    {"R1EnablesDisplayAndNmi", {{1, 0xE0}}, ScreenMode::Graphics1},
    {"M3", {{1, 0x00}, {0, 0x02}}, ScreenMode::Graphics2},
    {"M3WithBit0", {{1, 0x00}, {0, 0x03}}, ScreenMode::Graphics2},
    {"M2", {{1, 0x08}}, ScreenMode::Multicolor},
    {"M1FromGraphics2", {{1, 0x00}, {0, 0x02}, {0, 0x00}, {1, 0x10}}, ScreenMode::Text},
    // The undocumented combinations have pictures of their own.
    {"M1AndM2ShowStripes", {{1, 0x00}, {1, 0x18}}, ScreenMode::Stripes},
    {"M1AndM3ShowBandedText", {{0, 0x02}}, ScreenMode::TextBanded},
    {"M2AndM3ShowBandedMulticolor", {{1, 0x08}, {0, 0x02}}, ScreenMode::MulticolorBanded},
    {"AllThreeShowStripes", {{1, 0x18}, {0, 0x02}}, ScreenMode::Stripes},
    // R0 bits other than M3 play no part.
    {"R0Bit2IsIgnored", {{1, 0x00}, {0, 0x04}}, ScreenMode::Graphics1},
    {"R0Bit3IsIgnored", {{1, 0x08}, {0, 0x08}}, ScreenMode::Multicolor},
    {"R0Is06FromGraphics1", {{1, 0x00}, {0, 0x06}}, ScreenMode::Graphics2},
    {"R0Is0EFromGraphics1", {{1, 0x00}, {0, 0x0E}}, ScreenMode::Graphics2},
    {"R0Is0CFromGraphics2", {{1, 0x00}, {0, 0x02}, {0, 0x0C}}, ScreenMode::Graphics1},
};

INSTANTIATE_TEST_SUITE_P(Modes, ModeSelectionTest, testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OffsetCase {
  const char* name;
  uint8_t r0, r1;  // select the mode
  int reg;
  uint8_t value;
  uint16_t offset;
};

class TableOffsetTest : public VideoPortsTest, public testing::WithParamInterface<OffsetCase> {
 protected:
  uint16_t OffsetOf(int reg) const {
    switch (reg) {
      case 2: return vdp.GetNameTable();
      case 3: return vdp.GetColorTable();
      case 4: return vdp.GetPatternTable();
      case 5: return vdp.GetSpriteAttrTable();
      default: return vdp.GetSpritePatternTable();
    }
  }
};

// Written after the mode is selected, and written before (the mode change recomputes).
TEST_P(TableOffsetTest, OffsetUsesTheModesMaskAndWraps) {
  const OffsetCase& c = GetParam();
  SetRegister(vdp, 1, c.r1);
  SetRegister(vdp, 0, c.r0);
  SetRegister(vdp, c.reg, c.value);
  EXPECT_EQ(OffsetOf(c.reg), c.offset);

  vdp.Reset();
  SetRegister(vdp, c.reg, c.value);
  SetRegister(vdp, 1, 0x08);  // through Multicolor, then to the case's mode
  SetRegister(vdp, 1, c.r1 == 0x08 ? 0x00 : 0x08);
  SetRegister(vdp, 1, c.r1);
  SetRegister(vdp, 0, c.r0);
  EXPECT_EQ(OffsetOf(c.reg), c.offset);
}

const OffsetCase kOffsetCases[] = {
    {"G2Colour", 0x02, 0x00, 3, 0xFF, 0x2000},
    {"G2ColourLow", 0x02, 0x00, 3, 0x7F, 0x0000},
    {"G2Pattern", 0x02, 0x00, 4, 0x07, 0x2000},
    {"G2PatternLow", 0x02, 0x00, 4, 0x03, 0x0000},
    {"G1Colour", 0x00, 0x00, 3, 0xFF, 0x3FC0},
    {"G1Pattern", 0x00, 0x00, 4, 0x07, 0x3800},
    {"G1NameWraps", 0x00, 0x00, 2, 0x1F, 0x3C00},
    {"G1NameMasked", 0x00, 0x00, 2, 0x8E, 0x3800},
    {"G1SpriteAttrWraps", 0x00, 0x00, 5, 0xFF, 0x3F80},
    {"G1SpriteAttr", 0x00, 0x00, 5, 0x36, 0x1B00},
    {"TextHasNoColourTable", 0x00, 0x10, 3, 0xFF, 0x0000},
    {"TextHasNoSpriteTable", 0x00, 0x10, 5, 0xFF, 0x0000},
    {"TextPattern", 0x00, 0x10, 4, 0x01, 0x0800},
    {"McPattern", 0x00, 0x08, 4, 0x01, 0x0800},
    {"McPatternWraps", 0x00, 0x08, 4, 0x3F, 0x3800},
    {"McColour", 0x00, 0x08, 3, 0x20, 0x0800},
    {"SpritePatternWraps", 0x00, 0x00, 6, 0xFF, 0x3800},
    {"SpritePattern", 0x00, 0x10, 6, 0x07, 0x3800},
};

INSTANTIATE_TEST_SUITE_P(Offsets, TableOffsetTest, testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoPortsTest, RegisterSixIsStoredMasked) {
  SetRegister(vdp, 6, 0xC5);
  EXPECT_EQ(vdp.GetRegisters()[6], 0x05);
  EXPECT_EQ(vdp.GetSpritePatternTable(), 0x2800);
}

TEST_F(VideoPortsTest, ColourRegisterAndModeChangeRecomputeBackdropEntry) {
  for (int i = 0; i < 17; ++i) vdp.SetColorMapEntry(static_cast<int8_t>(i), 0x40 + i);
  EXPECT_EQ(vdp.GetColorMap()[0], 0x40);  // not recomputed by the map change itself
  SetRegister(vdp, 7, 0x03);
  EXPECT_EQ(vdp.GetColorMap()[0], 0x43);
  SetRegister(vdp, 7, 0x30);  // backdrop 0: entry 16
  EXPECT_EQ(vdp.GetColorMap()[0], 0x50);
  vdp.SetColorMapEntry(16, 0x07);
  EXPECT_EQ(vdp.GetColorMap()[0], 0x50);
  SetRegister(vdp, 1, 0x00);  // mode change runs colorsChanged
  EXPECT_EQ(vdp.GetColorMap()[0], 0x07);
}

TEST_F(VideoPortsTest, SetColorMapEntryAcceptsOnlyZeroToSixteen) {
  const struct {
    int8_t index;
    bool ok;
  } cases[] = {{0, true},   {15, true},   {16, true},   {17, false},
               {-1, false}, {127, false}, {-128, false}};
  for (const auto& c : cases) {
    const auto before = vdp.GetColorMap();
    EXPECT_EQ(vdp.SetColorMapEntry(c.index, 0xEE), c.ok) << int{c.index};
    if (c.ok) {
      EXPECT_EQ(vdp.GetColorMap()[c.index], 0xEE);
    } else {
      EXPECT_EQ(vdp.GetColorMap(), before);
    }
  }
}

TEST_F(VideoPortsTest, EndOfFrameRaisesNmiOnlyWhenEnabled) {
  const struct {
    uint8_t r1;
    bool nmi;
  } cases[] = {{0xE0, true},  {0x20, true},  {0x30, true},
               {0xC0, false}, {0x00, false}, {0x10, false}};
  for (const auto& c : cases) {
    auto cpu = std::make_unique<Z80Cpu>();
    vdp.Reset();
    SetRegister(vdp, 1, c.r1);
    EXPECT_EQ(vdp.IsNmiEnabled(), c.nmi);
    EXPECT_EQ(static_cast<FrameHook&>(vdp).EndOfFrame(*cpu), c.nmi) << int{c.r1};
    EXPECT_EQ(cpu->nmiPending.load(), c.nmi ? 1 : 0) << int{c.r1};
    EXPECT_EQ(vdp.IsInterruptActive(), c.nmi);
  }
}

// The NMI comes on each rising edge of frame flag AND enable bit, wherever the edge
// comes from: the end of a frame, or an R1 write with the flag already set.
TEST_F(VideoPortsTest, NmiOnEachRisingEdgeOfFlagAndEnable) {
  enum Kind { kFrame, kR1, kStatusRead };
  struct Step {
    Kind kind;
    uint8_t r1;
    bool nmi;  // raised by this step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"EnabledWithTheFlagPending", {{kFrame, 0, false}, {kR1, 0xE0, true}}},
      {"EnabledWithTheFlagClear",
       {{kFrame, 0, false}, {kStatusRead, 0, false}, {kR1, 0xE0, false}, {kFrame, 0, true}}},
      // Unread, the flag keeps the output high: no edge at the next frame.
      {"FlagNotReadMeansNoNextNmi",
       {{kR1, 0xE0, false},
        {kFrame, 0, true},
        {kFrame, 0, false},
        {kStatusRead, 0, false},
        {kFrame, 0, true}}},
      {"DisabledAndEnabledAgain",
       {{kR1, 0xE0, false}, {kFrame, 0, true}, {kR1, 0xC0, false}, {kR1, 0xE0, true}}},
      {"OtherR1BitsMakeNoEdge", {{kR1, 0xE0, false}, {kFrame, 0, true}, {kR1, 0xE2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cpu = std::make_unique<Z80Cpu>();
    vdp.Reset();
    vdp.ConnectNmi(cpu.get());
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.kind) {
        case kFrame: vdp.EndOfFrame(*cpu); break;
        case kR1: SetRegister(vdp, 1, step.r1); break;
        case kStatusRead: Status(); break;
      }
      EXPECT_EQ(cpu->nmiPending.exchange(0), step.nmi ? 1 : 0) << "step " << i;
    }
  }
  vdp.ConnectNmi(nullptr);
}

// Without a connected CPU an R1 write cannot raise the NMI; nothing else changes.
TEST_F(VideoPortsTest, UnconnectedNmiIsDropped) {
  Z80Cpu cpu;
  vdp.EndOfFrame(cpu);
  SetRegister(vdp, 1, 0xE0);
  EXPECT_TRUE(vdp.IsInterruptActive());
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

TEST_F(VideoPortsTest, EndOfFrameInTextModeKeepsAnEarlierCollisionFlag) {
  // Two overlapping 8 x 8 sprites in Graphics1, sprite table at 0x1B00, patterns at 0x3800.
  SetRegister(vdp, 1, 0x40);
  SetRegister(vdp, 5, 0x36);
  SetRegister(vdp, 6, 0x07);
  Poke(vdp, 0x1B00, {10, 10, 0, 0x0F, 12, 12, 0, 0x04, 0xD0});
  Fill(vdp, 0x3800, 8, 0xFF);
  Z80Cpu cpu;
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(vdp.GetStatus(), 0xA2);  // frame, collision, sprite number 2 (the terminator)

  SetRegister(vdp, 1, 0x50);  // Text
  Poke(vdp, 0x1B00, {0xD0});
  vdp.EndOfFrame(cpu);
  EXPECT_EQ(vdp.GetStatus(), 0xA2);
  EXPECT_EQ(Status(), 0xA2);
  EXPECT_EQ(Status(), 0x02);
}

TEST(VideoFrameInfoTest, FrameInfoNeedsAFullRecord) {
  auto vdp = std::make_unique<VideoProcessor>();
  EXPECT_FALSE(vdp->GetFrameInfo(nullptr));

  FrameInfo shortRecord;
  shortRecord.size = kFrameInfoSize - 1;
  shortRecord.width = 1234;
  EXPECT_FALSE(vdp->GetFrameInfo(&shortRecord));
  EXPECT_EQ(shortRecord.width, 1234u);
  EXPECT_EQ(shortRecord.size, kFrameInfoSize - 1);
  shortRecord.size = 23;
  EXPECT_FALSE(vdp->GetFrameInfo(&shortRecord));
  EXPECT_EQ(shortRecord.width, 1234u);

  for (uint32_t size : {kFrameInfoSize, kFrameInfoSize + 100}) {
    FrameInfo info;
    info.size = size;
    ASSERT_TRUE(vdp->GetFrameInfo(&info));
    EXPECT_EQ(info.size, kFrameInfoSize);
    EXPECT_EQ(info.width, 272u);
    EXPECT_EQ(info.height, 208u);
    EXPECT_EQ(info.border, 8u);
    ASSERT_EQ(info.paletteCount, 16u);
    ASSERT_NE(info.palette, nullptr);
    EXPECT_EQ(info.palette[0], 0x000000u);
    EXPECT_EQ(info.palette[2], 0x20C020u);
    EXPECT_EQ(info.palette[7], 0x40C0E0u);
    EXPECT_EQ(info.palette[13], 0xC040A0u);
    EXPECT_EQ(info.palette[15], 0xE0E0E0u);
  }
}

}  // namespace
