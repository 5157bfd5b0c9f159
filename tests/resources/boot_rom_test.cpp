// SPDX-License-Identifier: MIT
// The open boot ROM running on the machine: start-up by header kind, the screens it shows,
// the interrupt vectors and the OS entry points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/boot_machine.h"

namespace {

constexpr uint16_t kMarker = 0x6100;

// At the start address: store SP and a marker in RAM, then idle.
void PutMarkerProgram(CartImage& cart) {
  cart.Put(CartImage::kStart, {
                                  0xED, 0x73, 0x02, 0x61,  // LD (0x6102),SP
                                  0x3E, 0x5A,              // LD A,0x5A
                                  0x32, 0x00, 0x61,        // LD (0x6100),A
                                  0x76,                    // HALT
                                  0x18, 0xFD,              // JR -3
                              });
}

TEST_F(BootMachine, HeaderFiftyFiveAaStartsTheCartridgeAtOnce) {
  CartImage cart(0x55, 0xAA);
  PutMarkerProgram(cart);
  Insert(cart.bytes);
  RunFrames(1);
  EXPECT_EQ(Mem(kMarker), 0x5A);
  EXPECT_EQ(MemWord(kMarker + 2), 0x73B9);
  EXPECT_FALSE(Video().IsDisplayEnabled());
  EXPECT_FALSE(Video().IsNmiEnabled());
  // All four channels at attenuation 15 before the cartridge ran.
  EXPECT_EQ(sound.writes, (std::vector<uint8_t>{0x9F, 0xBF, 0xDF, 0xFF}));
}

TEST_F(BootMachine, HeaderAaFiftyFiveShowsTheTitleScreenForAFewSecondsFirst) {
  CartImage cart(0xAA, 0x55);
  cart.PutText(0x8024, "TEST MAKER/MARKER TEST/1999");
  PutMarkerProgram(cart);
  Insert(cart.bytes);

  RunFrames(30);
  EXPECT_NE(Mem(kMarker), 0x5A);
  EXPECT_EQ(Video().GetScreenMode(), ScreenMode::Graphics1);
  EXPECT_TRUE(Video().IsDisplayEnabled());
  EXPECT_EQ(Row(2), Centred("ZANTOR OPEN BOOT ROM"));
  EXPECT_EQ(Row(8), Centred("TEST MAKER"));
  EXPECT_EQ(Row(10), Centred("MARKER TEST"));
  EXPECT_EQ(Row(12), Centred("1999"));
  // The text is drawn with the ROM's own font at the pattern table.
  const std::vector<uint8_t> rom = ReadFileBytes(kBiosPath);
  const uint16_t fontZero = rom[0x6C] | rom[0x6D] << 8;
  for (uint32_t i = 0; i < 0x300; ++i) {
    ASSERT_EQ(Vram(Video().GetPatternTable() + 0x100 + i), rom[fontZero - 0x80 + i]) << i;
  }
  EXPECT_EQ(Vram(Video().GetSpriteAttrTable()), 0xD0);  // no sprites

  RunFrames(120);  // 2.5 s in all
  EXPECT_NE(Mem(kMarker), 0x5A);
  RunFrames(90);  // 4 s
  EXPECT_EQ(Mem(kMarker), 0x5A);
  EXPECT_EQ(MemWord(kMarker + 2), 0x73B9);
  EXPECT_FALSE(Video().IsNmiEnabled());
}

struct TitleCase {
  const char* name;
  std::vector<uint8_t> title;  // bytes at 0x8024
  const char* rows[3];         // shown on rows 8, 10 and 12
};

std::vector<uint8_t> Bytes(const std::string& text, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

class TitleString : public BootMachine, public testing::WithParamInterface<TitleCase> {};

TEST_P(TitleString, IsCutToPrintableLinesOfTheScreenWidth) {
  CartImage cart(0xAA, 0x55);
  const std::vector<uint8_t>& title = GetParam().title;
  for (size_t i = 0; i < title.size(); ++i) cart.Put(0x8024 + i, {title[i]});
  Insert(cart.bytes);
  RunFrames(30);
  EXPECT_EQ(Row(2), Centred("ZANTOR OPEN BOOT ROM"));
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(Row(8 + 2 * line), Centred(GetParam().rows[line])) << "line " << line;
  }
  for (int row : {7, 9, 11, 13}) EXPECT_EQ(Row(row), Centred("")) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, TitleString,
    testing::Values(
        TitleCase{"ThreeFields", Bytes("ACME/ROCKET RACE/1984"), {"ACME", "ROCKET RACE", "1984"}},
        TitleCase{"YearOfFourCharacters", Bytes("A/B/19845678"), {"A", "B", "1984"}},
        TitleCase{"LongLineCutAt32",
                  Bytes(std::string(40, 'X') + "/NEXT/2000"),
                  {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "", ""}},
        TitleCase{"EndsAtUnprintable", Bytes("ONLY ONE", {0x00, '/', 'X'}), {"ONLY ONE", "", ""}},
        TitleCase{"NoTitle", {0xFF, 0xFF, 0xFF}, {"", "", ""}},
        TitleCase{"EmptyFields", Bytes("//2001"), {"", "", "2001"}}),
    [](const testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

TEST_F(BootMachine, WithoutACartridgeTheNoCartridgeScreenStays) {
  RunFrames(30);
  EXPECT_TRUE(Video().IsDisplayEnabled());
  EXPECT_EQ(Row(2), Centred("ZANTOR OPEN BOOT ROM"));
  EXPECT_EQ(Row(10), Centred("NO CARTRIDGE PRESENT"));
  EXPECT_EQ(Row(13), Centred("OPEN A CARTRIDGE ROM IMAGE"));
  RunFrames(300);
  EXPECT_EQ(Row(10), Centred("NO CARTRIDGE PRESENT"));
  EXPECT_LT(machine.GetCpu().regs.pc, 0x2000);
}

TEST_F(BootMachine, RestartsAndNmiReachTheCartridgeSlots) {
  CartImage cart;
  // Slot n: LD A,n+1; RET.
  for (uint8_t n = 0; n < 7; ++n)
    cart.Put(0x800C + 3 * n, {0x3E, static_cast<uint8_t>(n + 1), 0xC9});
  cart.Put(0x8021, {0xC3, 0x80, 0x80});  // JP 0x8080
  cart.Put(CartImage::kStart, {
                                  0xCF, 0x32, 0x10, 0x61,  // RST 08h; LD (0x6110),A
                                  0xD7, 0x32, 0x11, 0x61,  // RST 10h
                                  0xDF, 0x32, 0x12, 0x61,  // RST 18h
                                  0xE7, 0x32, 0x13, 0x61,  // RST 20h
                                  0xEF, 0x32, 0x14, 0x61,  // RST 28h
                                  0xF7, 0x32, 0x15, 0x61,  // RST 30h
                                  0xFF, 0x32, 0x16, 0x61,  // RST 38h
                                  0x3E, 0xE0, 0xD3, 0xBF,  // R1 := 0xE0 (NMI on)
                                  0x3E, 0x81, 0xD3, 0xBF,  //
                                  0x76, 0x18, 0xFD,        // HALT; JR -3
                              });
  cart.Put(0x8080, {
                       0xF5,              // PUSH AF
                       0xDB, 0xBF,        // IN A,(0xBF)
                       0x3A, 0x20, 0x61,  // LD A,(0x6120)
                       0x3C,              // INC A
                       0x32, 0x20, 0x61,  // LD (0x6120),A
                       0xF1,              // POP AF
                       0xED, 0x45,        // RETN
                   });
  Insert(cart.bytes);
  RunFrames(2);
  for (uint16_t n = 0; n < 7; ++n) EXPECT_EQ(Mem(0x6110 + n), n + 1) << "RST " << 8 * (n + 1);
  const uint8_t before = Mem(0x6120);
  RunFrames(10);
  EXPECT_EQ(Mem(0x6120), before + 10);
}

TEST_F(BootMachine, EntryPointsDoWhatTheirRegistersSay) {
  CartImage cart;
  cart.Put(CartImage::kStart, {
                                  0x01, 0x5C, 0x07, 0xCD, 0xD9, 0x1F,  // WRITE_REGISTER B=7 C=0x5C
                                  0x21, 0x00, 0x10,                    // FILL_VRAM HL=0x1000
                                  0x11, 0x23, 0x01,                    //   DE=0x0123
                                  0x3E, 0xA5, 0xCD, 0x82, 0x1F,        //   A=0xA5
                                  0xED, 0x43, 0x30, 0x61,              // LD (0x6130),BC
                                  0xED, 0x53, 0x32, 0x61,              // LD (0x6132),DE
                                  0x22, 0x34, 0x61,                    // LD (0x6134),HL
                                  0x32, 0x36, 0x61,                    // LD (0x6136),A
                                  0x21, 0x00, 0x81,                    // WRITE_VRAM HL=0x8100
                                  0x11, 0x45, 0x23,                    //   DE=0x2345
                                  0x01, 0x05, 0x00, 0xCD, 0xDF, 0x1F,  //   BC=5
                                  0xED, 0x43, 0x38, 0x61,              // LD (0x6138),BC
                                  0xED, 0x53, 0x3A, 0x61,              // LD (0x613A),DE
                                  0x22, 0x3C, 0x61,                    // LD (0x613C),HL
                                  0x21, 0x40, 0x61,                    // READ_VRAM HL=0x6140
                                  0x11, 0x44, 0x23,                    //   DE=0x2344
                                  0x01, 0x07, 0x00, 0xCD, 0xE2, 0x1F,  //   BC=7
                                  0x21, 0x00, 0x30, 0x11, 0x00, 0x00,  // FILL_VRAM 0x3000, DE=0
                                  0x3E, 0x77, 0xCD, 0x82, 0x1F,        //
                                  0x21, 0x00, 0x81, 0x11, 0x00, 0x31,  // WRITE_VRAM to 0x3100, BC=0
                                  0x01, 0x00, 0x00, 0xCD, 0xDF, 0x1F,  //
                                  0x21, 0x00, 0x32, 0x11, 0x00, 0x02,  // FILL_VRAM 0x3200, DE=0x200
                                  0x3E, 0x66, 0xCD, 0x82, 0x1F,        //
                                  0x3E, 0x90, 0xD3, 0xFF,              // channel 0 loud
                                  0xCD, 0xD6, 0x1F,                    // TURN_OFF_SOUND
                                  0x3E, 0x5A, 0x32, 0x00, 0x61,        // marker
                                  0x76, 0x18, 0xFD,                    // HALT; JR -3
                              });
  cart.Put(0x8100, {0x11, 0x22, 0x33, 0x44, 0x55});
  Insert(cart.bytes);
  RunFrames(2);
  ASSERT_EQ(Mem(kMarker), 0x5A);

  EXPECT_EQ(Video().GetRegisters()[7], 0x5C);
  EXPECT_EQ(Vram(0x0FFF), 0x00);
  for (uint32_t a = 0x1000; a < 0x1123; ++a) ASSERT_EQ(Vram(a), 0xA5) << std::hex << a;
  EXPECT_EQ(Vram(0x1123), 0x00);
  // The routines leave the caller's registers as they were.
  EXPECT_EQ(MemWord(0x6130), 0x075C);
  EXPECT_EQ(MemWord(0x6132), 0x0123);
  EXPECT_EQ(MemWord(0x6134), 0x1000);
  EXPECT_EQ(Mem(0x6136), 0xA5);
  EXPECT_EQ(MemWord(0x6138), 0x0005);
  EXPECT_EQ(MemWord(0x613A), 0x2345);
  EXPECT_EQ(MemWord(0x613C), 0x8100);

  EXPECT_EQ(VramText(0x2344, 7), std::string("\0\x11\x22\x33\x44\x55\0", 7));
  for (uint16_t i = 0; i < 7; ++i) EXPECT_EQ(Mem(0x6140 + i), Vram(0x2344 + i)) << i;
  // A count of 0 writes nothing.
  EXPECT_EQ(Vram(0x3000), 0x00);
  EXPECT_EQ(Vram(0x3100), 0x00);
  // Whole runs of 256 when the low byte of the count is 0.
  EXPECT_EQ(Vram(0x31FF), 0x00);
  for (uint32_t a = 0x3200; a < 0x3400; ++a) ASSERT_EQ(Vram(a), 0x66) << std::hex << a;
  EXPECT_EQ(Vram(0x3400), 0x00);

  const std::vector<uint8_t> tail(sound.writes.end() - 5, sound.writes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x90, 0x9F, 0xBF, 0xDF, 0xFF}));
}

// An entry the ROM does not provide reports its slot number on port 0x0F and returns with
// the caller's registers and flags kept.
TEST_F(BootMachine, EntriesNotProvidedReportTheirSlotAndKeepRegisters) {
  struct Case {
    uint16_t entry;
    uint8_t slot;
  };
  SoundSpy stubPort;
  ASSERT_NE(machine.GetCpu().RegisterOutputPorts(0x0F, 1, &stubPort), 0u);
  for (const Case& c : {Case{0x1F64, 1}, Case{0x1F73, 6}, Case{0x1FF7, 50}, Case{0x1FFA, 51}}) {
    SCOPED_TRACE(c.entry);
    stubPort.writes.clear();
    CartImage cart;
    cart.Put(CartImage::kStart, {
                                    0x3E,
                                    0x77,  // LD A,0x77
                                    0x01,
                                    0x34,
                                    0x12,  // LD BC,0x1234
                                    0x37,  // SCF
                                    0xCD,
                                    uint8_t(c.entry & 0xFF),
                                    uint8_t(c.entry >> 8),  // CALL entry
                                    0xF5,
                                    0xE1,  // PUSH AF; POP HL
                                    0x22,
                                    0x00,
                                    0x61,  // LD (0x6100),HL
                                    0xED,
                                    0x43,
                                    0x02,
                                    0x61,  // LD (0x6102),BC
                                    0x76,
                                    0x18,
                                    0xFD,  // HALT; JR -3
                                });
    Insert(cart.bytes);
    RunFrames(1);
    EXPECT_EQ(stubPort.writes, std::vector<uint8_t>{c.slot});
    EXPECT_EQ(Mem(0x6101), 0x77);
    EXPECT_EQ(Mem(0x6100) & 0x01, 0x01);  // carry kept
    EXPECT_EQ(MemWord(0x6102), 0x1234);
  }
}

TEST_F(BootMachine, ReadRegisterReturnsTheStatusAndClearsTheCollisionFlag) {
  CartImage cart;
  // Two 8 x 8 sprites on the same spot in Graphics 1, a wait of about two frames for the
  // collision check, then two status reads.
  cart.Put(CartImage::kStart, {
                                  0x01, 0x36, 0x05, 0xCD, 0xD9, 0x1F,  // R5 = 0x36 (0x1B00)
                                  0x01, 0x07, 0x06, 0xCD, 0xD9, 0x1F,  // R6 = 0x07 (0x3800)
                                  0x01, 0xC0, 0x01, 0xCD, 0xD9, 0x1F,  // R1 = 0xC0: display on
                                  0x01, 0x00, 0x00, 0xCD, 0xD9, 0x1F,  // R0 = 0
                                  0x21, 0x00, 0x81, 0x11, 0x00, 0x1B,  // sprites
                                  0x01, 0x09, 0x00, 0xCD, 0xDF, 0x1F,  //
                                  0x21, 0x00, 0x38, 0x11, 0x08, 0x00,  // pattern 0 solid
                                  0x3E, 0xFF, 0xCD, 0x82, 0x1F,        //
                                  0xCD, 0xDC, 0x1F,                    // READ_REGISTER
                                  0x11, 0x00, 0x12,                    // LD DE,0x1200
                                  0x1B, 0x7A, 0xB3, 0x20, 0xFB,        // DEC DE..JR NZ
                                  0xCD, 0xDC, 0x1F,                    // READ_REGISTER
                                  0x32, 0x50, 0x61,                    // LD (0x6150),A
                                  0xCD, 0xDC, 0x1F,                    // READ_REGISTER
                                  0x32, 0x51, 0x61,                    // LD (0x6151),A
                                  0x3E, 0x5A, 0x32, 0x00, 0x61,        // marker
                                  0x76, 0x18, 0xFD,                    // HALT; JR -3
                              });
  cart.Put(0x8100, {50, 60, 0, 15, 50, 60, 0, 8, 0xD0});
  Insert(cart.bytes);
  RunFrames(4);
  ASSERT_EQ(Mem(kMarker), 0x5A);
  EXPECT_NE(Mem(0x6150) & VideoProcessor::kStatusCollision, 0);
  EXPECT_EQ(Mem(0x6151) & VideoProcessor::kStatusCollision, 0);
}

}  // namespace
