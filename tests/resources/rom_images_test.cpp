// SPDX-License-Identifier: MIT
// The fixed addresses of the assembled boot ROM and demo cartridge, checked in the bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "tests/resources/rom_images.h"

namespace {

constexpr uint8_t kJp = 0xC3;
constexpr uint8_t kRet = 0xC9;
constexpr uint16_t kJumpTable = 0x1F61;
constexpr uint16_t kFontBytes = 0x158B;  // glyphs of 0x1D onward
constexpr uint32_t kFontLength = 0x3F0;

class BiosImage : public testing::Test {
 protected:
  void SetUp() override {
    rom = ReadFileBytes(kBiosPath);
    ASSERT_EQ(rom.size(), 0x2000u) << kBiosPath << " missing or not 8 KB";
  }
  uint16_t Word(uint32_t address) const { return rom[address] | rom[address + 1] << 8; }
  // Target of the JP at `address`, or -1 when there is none.
  int JumpTarget(uint32_t address) const { return rom[address] == kJp ? Word(address + 1) : -1; }
  std::array<uint8_t, 8> Glyph(uint32_t character) const {
    std::array<uint8_t, 8> glyph{};
    for (uint32_t row = 0; row < 8; ++row)
      glyph[row] = rom[kFontBytes + (character - 0x1D) * 8 + row];
    return glyph;
  }

  std::vector<uint8_t> rom;
};

TEST_F(BiosImage, ResetDisablesInterruptsAndSetsTheStack) {
  EXPECT_EQ(rom[0x0000], 0xF3);  // DI
  EXPECT_EQ(rom[0x0001], 0x31);  // LD SP,nn
  EXPECT_EQ(Word(0x0002), 0x73B9);
}

TEST_F(BiosImage, RestartAndNmiVectorsJumpToTheCartridgeSlots) {
  for (uint32_t n = 1; n <= 7; ++n) {
    EXPECT_EQ(JumpTarget(8 * n), 0x800C + 3 * (n - 1)) << "RST " << std::hex << 8 * n;
  }
  EXPECT_EQ(JumpTarget(0x0066), 0x8021);
}

TEST_F(BiosImage, RegionByteIsNtsc) {
  EXPECT_EQ(rom[0x0069], 60);
}

TEST_F(BiosImage, FontPointerAgreesWithTheFontAt158B) {
  EXPECT_EQ(Word(0x006C), kFontBytes + (0x30 - 0x1D) * 8);
  // Programs copy 0x300 bytes from word(0x006C) - 0x80 as the glyphs of 0x20-0x7F.
  EXPECT_EQ(Word(0x006C) - 0x80 + 0x300, kFontBytes + (0x80 - 0x1D) * 8);
  EXPECT_LE(kFontBytes + kFontLength, kJumpTable);
}

TEST_F(BiosImage, EveryPrintableGlyphIsDrawnAndDistinct) {
  EXPECT_EQ(Glyph(' '), (std::array<uint8_t, 8>{}));
  std::set<std::array<uint8_t, 8>> seen;
  for (uint32_t c = 0x21; c <= 0x7E; ++c) {
    const auto glyph = Glyph(c);
    EXPECT_NE(glyph, (std::array<uint8_t, 8>{})) << "blank glyph " << char(c);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << char(c) << " repeats another";
  }
}

TEST_F(BiosImage, JumpTableSlotsAreJumpsIntoCode) {
  // Entries the ROM does not provide jump to a stub that reports them; none simply returns.
  for (uint32_t slot = kJumpTable; slot < 0x2000; slot += 3) {
    const int target = JumpTarget(slot);
    ASSERT_NE(target, -1) << "entry point " << std::hex << slot << " is not a JP";
    // Into the ROM's code: past the fixed data, outside the font and the table.
    EXPECT_GE(target, 0x006E) << std::hex << slot;
    EXPECT_LT(target, kJumpTable) << std::hex << slot;
    EXPECT_FALSE(target >= kFontBytes && target < int(kFontBytes + kFontLength))
        << std::hex << slot;
    EXPECT_NE(rom[target], 0xFF) << std::hex << slot;
  }
}

class DemoImage : public testing::Test {
 protected:
  void SetUp() override {
    rom = ReadFileBytes(kDemoPath);
    ASSERT_GE(rom.size(), 0x30u) << kDemoPath << " missing or too short";
    ASSERT_LE(rom.size(), 0x8000u);
  }
  uint16_t Word(uint32_t offset) const { return rom[offset] | rom[offset + 1] << 8; }
  bool InImage(uint32_t address) const {
    return address >= 0x8024 && address < 0x8000 + rom.size();
  }

  std::vector<uint8_t> rom;
};

TEST_F(DemoImage, HeaderStartsAtOnceThroughAStartAddressInTheImage) {
  EXPECT_EQ(rom[0], 0x55);
  EXPECT_EQ(rom[1], 0xAA);
  EXPECT_TRUE(InImage(Word(0x0A))) << std::hex << Word(0x0A);
}

TEST_F(DemoImage, NmiSlotJumpsIntoTheImageAndRestartSlotsReturn) {
  EXPECT_EQ(rom[0x21], kJp);
  EXPECT_TRUE(InImage(Word(0x22))) << std::hex << Word(0x22);
  for (uint32_t slot = 0x0C; slot < 0x1E; slot += 3) EXPECT_EQ(rom[slot], kRet) << slot;
  EXPECT_EQ(rom[0x1E], 0xED);  // RETI
  EXPECT_EQ(rom[0x1F], 0x4D);
}

}  // namespace
