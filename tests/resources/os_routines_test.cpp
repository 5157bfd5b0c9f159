// SPDX-License-Identifier: MIT
// The OS routines of the open boot ROM, each group through small Z80 programs of our own:
// registers in, then the VRAM, RAM, ports and registers they leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/resources/boot_machine.h"

namespace {

// Entry points.
constexpr uint16_t kPlaySongs = 0x1F61;
constexpr uint16_t kControllerScan = 0x1F76;
constexpr uint16_t kDecoder = 0x1F79;
constexpr uint16_t kGameOpt = 0x1F7C;
constexpr uint16_t kFillVram = 0x1F82;
constexpr uint16_t kMode1 = 0x1F85;
constexpr uint16_t kInitTableP = 0x1F8B;
constexpr uint16_t kRequestSignalP = 0x1FA0;
constexpr uint16_t kWriteRegisterP = 0x1FA6;
constexpr uint16_t kWriteVramP = 0x1FA9;
constexpr uint16_t kInitTable = 0x1FB8;
constexpr uint16_t kPutVram = 0x1FBE;
constexpr uint16_t kGetVram = 0x1FBB;
constexpr uint16_t kInitSprOrder = 0x1FC1;
constexpr uint16_t kWrSprNmTbl = 0x1FC4;
constexpr uint16_t kInitTimer = 0x1FC7;
constexpr uint16_t kFreeSignal = 0x1FCA;
constexpr uint16_t kRequestSignal = 0x1FCD;
constexpr uint16_t kTestSignal = 0x1FD0;
constexpr uint16_t kTimeMgr = 0x1FD3;
constexpr uint16_t kWriteRegister = 0x1FD9;
constexpr uint16_t kWriteVram = 0x1FDF;
constexpr uint16_t kReadVram = 0x1FE2;
constexpr uint16_t kInitWriter = 0x1FE5;
constexpr uint16_t kWriter = 0x1FE8;
constexpr uint16_t kPoller = 0x1FEB;
constexpr uint16_t kSoundInit = 0x1FEE;
constexpr uint16_t kPlayIt = 0x1FF1;
constexpr uint16_t kSoundMan = 0x1FF4;
constexpr uint16_t kRandGen = 0x1FFD;
constexpr uint16_t kNameOffset = 0x08C0;

constexpr uint16_t kDone = 0x7300;     // the program sets it to 0x5A at its end
constexpr uint16_t kResults = 0x7310;  // where programs store what they read back
constexpr uint16_t kData = 0x8200;     // data the test puts in the cartridge

uint8_t Lo(uint16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint8_t Hi(uint16_t v) {
  return static_cast<uint8_t>(v >> 8);
}

// A few Z80 instructions, emitted in order.
class Code {
 public:
  Code& Bytes(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Code& LdA(uint8_t v) { return Bytes({0x3E, v}); }
  Code& LdB(uint8_t v) { return Bytes({0x06, v}); }
  Code& LdBC(uint16_t v) { return Bytes({0x01, Lo(v), Hi(v)}); }
  Code& LdDE(uint16_t v) { return Bytes({0x11, Lo(v), Hi(v)}); }
  Code& LdHL(uint16_t v) { return Bytes({0x21, Lo(v), Hi(v)}); }
  Code& LdIY(uint16_t v) { return Bytes({0xFD, 0x21, Lo(v), Hi(v)}); }
  Code& Call(uint16_t a) { return Bytes({0xCD, Lo(a), Hi(a)}); }
  Code& StA(uint16_t a) { return Bytes({0x32, Lo(a), Hi(a)}); }
  Code& StBC(uint16_t a) { return Bytes({0xED, 0x43, Lo(a), Hi(a)}); }
  Code& StDE(uint16_t a) { return Bytes({0xED, 0x53, Lo(a), Hi(a)}); }
  Code& StHL(uint16_t a) { return Bytes({0x22, Lo(a), Hi(a)}); }
  Code& Poke(uint16_t a, uint8_t v) { return LdA(v).StA(a); }
  // Calls `entry` n times (n >= 1).
  Code& CallTimes(uint16_t entry, uint16_t n) {
    LdHL(n);
    const size_t loop = bytes.size();
    Bytes({0xE5}).Call(entry).Bytes({0xE1, 0x2B, 0x7C, 0xB5, 0x20});  // PUSH HL .. OR L; JR NZ
    bytes.push_back(static_cast<uint8_t>(loop - (bytes.size() + 1)));
    return *this;
  }
  Code& End() { return Poke(kDone, 0x5A).Bytes({0x76, 0x18, 0xFD}); }

  std::vector<uint8_t> bytes;
};

class OsRoutines : public BootMachine {
 protected:
  // Runs `code` from the cartridge's start address with `data` at kData, the controllers
  // as `pads` (after the reset) sets them.
  void Run(const Code& code, const std::vector<uint8_t>& data = {}, uint32_t frames = 5) {
    for (size_t i = 0; i < code.bytes.size(); ++i) cart.Put(CartImage::kStart + i, {code.bytes[i]});
    for (size_t i = 0; i < data.size(); ++i) cart.Put(kData + i, {data[i]});
    Insert(cart.bytes);
    for (const Pad& p : pads) machine.GetControllers().SetInput(p.controller, {p.pressed});
    RunFrames(frames);
    ASSERT_EQ(Mem(kDone), 0x5A) << "the program did not finish";
  }
  struct Pad {
    int controller;
    uint32_t pressed;  // ControllerInput bits
  };
  CartImage cart;
  std::vector<Pad> pads;
};

// --- Video group -----------------------------------------------------------------------

TEST_F(OsRoutines, Mode1SetsGraphics1AndKeepsTheCopiesAndTableAddresses) {
  Run(Code().Call(kMode1).End());
  const std::array<uint8_t, 8>& r = Video().GetRegisters();
  EXPECT_EQ(Video().GetScreenMode(), ScreenMode::Graphics1);
  EXPECT_FALSE(Video().IsDisplayEnabled());
  EXPECT_FALSE(Video().IsNmiEnabled());
  EXPECT_EQ(Mem(0x73C3), r[0]);
  EXPECT_EQ(Mem(0x73C4), r[1]);
  EXPECT_EQ(Video().GetPatternTable(), 0x0000);
  EXPECT_EQ(Video().GetNameTable(), 0x1800);
  EXPECT_EQ(Video().GetColorTable(), 0x2000);
  EXPECT_EQ(Video().GetSpriteAttrTable(), 0x1B00);
  EXPECT_EQ(Video().GetSpritePatternTable(), 0x3800);
  const uint16_t tables[] = {0x1B00, 0x3800, 0x1800, 0x0000, 0x2000};
  for (int t = 0; t < 5; ++t) EXPECT_EQ(MemWord(0x73F2 + 2 * t), tables[t]) << t;
}

TEST_F(OsRoutines, WriteRegisterKeepsCopiesOfRegistersZeroAndOneOnly) {
  Run(Code()
          .Poke(0x73C3, 0x77)
          .Poke(0x73C4, 0x77)
          .LdBC(0x0002)
          .Call(kWriteRegister)
          .LdBC(0x01C2)
          .Call(kWriteRegister)
          .LdBC(0x07F1)
          .Call(kWriteRegister)
          .End());
  EXPECT_EQ(Video().GetRegisters()[0], 0x02);
  EXPECT_EQ(Video().GetRegisters()[1], 0xC2);
  EXPECT_EQ(Video().GetRegisters()[7], 0xF1);
  EXPECT_EQ(Mem(0x73C3), 0x02);
  EXPECT_EQ(Mem(0x73C4), 0xC2);
  EXPECT_NE(Mem(0x73C5), 0xF1);
}

struct TableCase {
  uint8_t r0;  // register 0: 0 Graphics 1, 2 Graphics 2
  uint8_t table;
  uint16_t address;
  int reg;
  uint8_t value;
};

class InitTable : public OsRoutines, public testing::WithParamInterface<TableCase> {};

TEST_P(InitTable, SetsTheTablesRegisterAndRemembersItsAddress) {
  const TableCase& c = GetParam();
  Run(Code().LdBC(c.r0).Call(kWriteRegister).LdA(c.table).LdHL(c.address).Call(kInitTable).End());
  EXPECT_EQ(Video().GetRegisters()[c.reg], c.value);
  EXPECT_EQ(MemWord(0x73F2 + 2 * c.table), c.address);
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, InitTable,
    testing::Values(TableCase{0, 0, 0x1F00, 5, 0x3E}, TableCase{0, 1, 0x1800, 6, 0x03},
                    TableCase{0, 2, 0x3C00, 2, 0x0F}, TableCase{0, 3, 0x2800, 4, 0x05},
                    TableCase{0, 4, 0x0FC0, 3, 0x3F}, TableCase{2, 3, 0x0000, 4, 0x03},
                    TableCase{2, 3, 0x2000, 4, 0x07}, TableCase{2, 4, 0x0000, 3, 0x7F},
                    TableCase{2, 4, 0x2000, 3, 0xFF}, TableCase{2, 2, 0x1800, 2, 0x06}));

// The video processor's address counter runs on past 0x3FFF to 0x0000.
TEST_F(OsRoutines, TransfersPastTheEndOfVramWrapToItsStart) {
  Run(Code()
          .LdHL(kData)
          .LdDE(0x3FFE)
          .LdBC(4)
          .Call(kWriteVram)
          .LdHL(0x3FFF)
          .LdDE(2)
          .LdA(0xEE)
          .Call(kFillVram)
          .LdHL(kResults)
          .LdDE(0x3FFD)
          .LdBC(5)
          .Call(kReadVram)
          .End(),
      {0x11, 0x22, 0x33, 0x44});
  EXPECT_EQ(Vram(0x3FFE), 0x11);
  EXPECT_EQ(Vram(0x3FFF), 0xEE);
  EXPECT_EQ(Vram(0x0000), 0xEE);
  EXPECT_EQ(Vram(0x0001), 0x44);
  const std::vector<uint8_t> read = {Mem(kResults), Mem(kResults + 1), Mem(kResults + 2),
                                     Mem(kResults + 3), Mem(kResults + 4)};
  EXPECT_EQ(read, (std::vector<uint8_t>{0x00, 0x11, 0xEE, 0xEE, 0x44}));
}

struct ItemCase {
  const char* name;
  uint8_t r0;
  uint8_t table;
  uint16_t first;
  uint16_t count;
  uint16_t address;  // expected VRAM address of the first item
  uint16_t bytes;    // expected bytes moved
};

class ItemTransfer : public OsRoutines, public testing::WithParamInterface<ItemCase> {};

// PUT_VRAM writes whole items at the table's address; GET_VRAM reads the same back.
TEST_P(ItemTransfer, MovesWholeItemsOfTheTable) {
  const ItemCase& c = GetParam();
  std::vector<uint8_t> data(64);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x80 + i);
  Run(Code()
          .Call(kMode1)
          .LdBC(c.r0)
          .Call(kWriteRegister)
          .LdA(c.table)
          .LdDE(c.first)
          .LdHL(kData)
          .LdIY(c.count)
          .Call(kPutVram)
          .LdA(c.table)
          .LdDE(c.first)
          .LdHL(kResults)
          .LdIY(c.count)
          .Call(kGetVram)
          .End(),
      data);
  EXPECT_EQ(Vram(c.address - 1u), 0x00);
  for (uint16_t i = 0; i < c.bytes; ++i) {
    ASSERT_EQ(Vram(c.address + i), data[i]) << i;
    ASSERT_EQ(Mem(kResults + i), data[i]) << i;
  }
  EXPECT_EQ(Vram(c.address + c.bytes), 0x00);
  EXPECT_NE(Mem(kResults + c.bytes), data[c.bytes]);
}

INSTANTIATE_TEST_SUITE_P(BootRom, ItemTransfer,
                         testing::Values(ItemCase{"SpriteAttributes", 0, 0, 3, 2, 0x1B0C, 8},
                                         ItemCase{"SpritePatterns", 0, 1, 2, 3, 0x3810, 24},
                                         ItemCase{"Names", 0, 2, 0x21, 5, 0x1821, 5},
                                         ItemCase{"Patterns", 0, 3, 0x41, 2, 0x0208, 16},
                                         ItemCase{"ColoursGraphics1", 0, 4, 4, 3, 0x2004, 3},
                                         ItemCase{"ColoursGraphics2", 2, 4, 4, 3, 0x2020, 24},
                                         ItemCase{"NoItems", 0, 2, 0x10, 0, 0x1810, 0}),
                         [](const testing::TestParamInfo<ItemCase>& info) {
                           return info.param.name;
                         });

TEST_F(OsRoutines, NameOffsetHelperGivesRowTimes32PlusColumnAndKeepsHlBc) {
  const struct { uint8_t row, column; } cases[] = {{0, 0}, {1, 0}, {10, 9}, {23, 31}, {12, 40}};
  Code code;
  code.LdHL(0x1234).LdBC(0x5678);
  for (size_t i = 0; i < std::size(cases); ++i) {
    code.LdDE(static_cast<uint16_t>(cases[i].row << 8 | cases[i].column))
        .Call(kNameOffset)
        .StDE(static_cast<uint16_t>(kResults + 2 * i));
  }
  Run(code.StHL(kResults + 0x20).StBC(kResults + 0x22).End());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(MemWord(static_cast<uint16_t>(kResults + 2 * i)), cases[i].row * 32 + cases[i].column)
        << i;
  }
  EXPECT_EQ(MemWord(kResults + 0x20), 0x1234);
  EXPECT_EQ(MemWord(kResults + 0x22), 0x5678);
}

TEST_F(OsRoutines, LoadAsciiPutsTheFontInEachThirdOfAGraphics2PatternTable) {
  Run(Code().Call(kMode1).LdBC(0x0002).Call(kWriteRegister).Call(0x1F7F).End());
  const std::vector<uint8_t> rom = ReadFileBytes(kBiosPath);
  const uint16_t fontA = rom[0x6A] | rom[0x6B] << 8;
  for (uint32_t third : {0x0000u, 0x0800u, 0x1000u}) {
    for (uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(Vram(third + 'A' * 8 + i), rom[fontA + i]) << third;
      EXPECT_EQ(Vram(third + '0' * 8 + i), rom[fontA - 0x11 * 8 + i]) << third;
    }
  }
}

TEST_F(OsRoutines, GameOptListsTheChoicesInTheNameTable) {
  Run(Code().Call(kMode1).Call(kGameOpt).End());
  EXPECT_EQ(Row(2), "   CHOOSE A GAME ON THE KEYPAD  ");
  EXPECT_EQ(Row(6), "    1  ONE PLAYER   SKILL 1     ");
  EXPECT_EQ(Row(12), "    4  ONE PLAYER   SKILL 4     ");
  EXPECT_EQ(Row(14), "    5  TWO PLAYERS  SKILL 1     ");
  EXPECT_EQ(Row(20), "    8  TWO PLAYERS  SKILL 4     ");
  EXPECT_EQ(Vram('S' * 8 + 1), ReadFileBytes(kBiosPath)[0x158B + ('S' - 0x1D) * 8 + 1]);
}

// --- Controllers -----------------------------------------------------------------------

using In = ControllerInput;

struct ScanCase {
  const char* name;
  int controller;
  uint32_t pressed;
  uint8_t joystick;  // expected at 0x73EE + controller
  uint8_t keypad;    // expected at 0x73F0 + controller
};

class ControllerScan : public OsRoutines, public testing::WithParamInterface<ScanCase> {};

TEST_P(ControllerScan, StoresEachSegmentComplemented) {
  const ScanCase& c = GetParam();
  pads = {{c.controller, c.pressed}};
  Run(Code().Call(kControllerScan).End());
  EXPECT_EQ(Mem(0x73EE + c.controller), c.joystick);
  EXPECT_EQ(Mem(0x73F0 + c.controller), c.keypad);
  EXPECT_EQ(Mem(0x73EE + 1 - c.controller), 0x00);
  EXPECT_EQ(Mem(0x73F0 + 1 - c.controller), 0x00);
}

INSTANTIATE_TEST_SUITE_P(BootRom, ControllerScan,
                         testing::Values(ScanCase{"Nothing", 0, 0, 0x00, 0x00},
                                         ScanCase{"Up", 0, In::kUp, 0x01, 0x00},
                                         ScanCase{"DownLeft", 1, In::kDown | In::kLeft, 0x0C, 0x00},
                                         ScanCase{"JoystickFire", 0, In::kFireLeft, 0x40, 0x00},
                                         ScanCase{"KeypadFire", 1, In::kFireRight, 0x00, 0x40},
                                         // Key 1 drives code 0x0D, key 9 code 0x0B.
                                         ScanCase{"Key1", 0, In::Keypad(1), 0x00, 0x02},
                                         ScanCase{"Key9", 1, In::Keypad(9), 0x00, 0x04}),
                         [](const testing::TestParamInfo<ScanCase>& info) {
                           return info.param.name;
                         });

TEST_F(OsRoutines, DecoderGivesFireDirectionsAndKeyNumbers) {
  pads = {{1, In::kUp | In::kRight | In::Keypad(7)}, {0, In::kFireLeft}};
  Run(Code()
          .Poke(0x73EC, 0x05)  // controller 2's spinner count
          .LdHL(0x0100)
          .Call(kDecoder)
          .StHL(kResults)
          .Bytes({0x7B})
          .StA(kResults + 2)  // LD A,E
          .LdHL(0x0101)
          .Call(kDecoder)
          .StHL(kResults + 4)
          .LdHL(0x0000)
          .Call(kDecoder)
          .StHL(kResults + 6)
          .LdHL(0x0001)
          .Call(kDecoder)
          .StHL(kResults + 8)
          .End());
  EXPECT_EQ(MemWord(kResults), 0x0003);      // no fire, up and right
  EXPECT_EQ(Mem(kResults + 2), 0x05);        // spinner count
  EXPECT_EQ(Mem(0x73EC), 0x00);              // and cleared
  EXPECT_EQ(MemWord(kResults + 4), 0x0007);  // key 7
  EXPECT_EQ(MemWord(kResults + 6), 0x4000);  // fire, no direction
  EXPECT_EQ(MemWord(kResults + 8), 0x000F);  // no key
}

// POLLER takes a reading only when two calls in a row saw it.
TEST_F(OsRoutines, PollerKeepsReadingsThatHeldStill) {
  constexpr uint16_t kMap = 0x7200;
  cart.Put(0x8008, {Lo(kMap), Hi(kMap)});
  Code code;
  code.Poke(kMap, 0x9F).Poke(kMap + 1, 0x00).Poke(kMap + 3, 0x77).Poke(kMap + 8, 0x77);
  code.Call(kPoller).Call(kPoller).End();
  pads = {{0, In::kRight | In::Keypad(3)}};
  Run(code);
  EXPECT_EQ(Mem(kMap + 2), 0);     // left fire
  EXPECT_EQ(Mem(kMap + 3), 0x02);  // right
  EXPECT_EQ(Mem(kMap + 6), 3);     // key 3
  EXPECT_EQ(Mem(kMap + 8), 0x77);  // controller 2 not enabled: untouched
}

TEST_F(OsRoutines, PollerIgnoresAReadingSeenOnce) {
  constexpr uint16_t kMap = 0x7200;
  cart.Put(0x8008, {Lo(kMap), Hi(kMap)});
  // The first call sees right where the debounce buffer (cleared at start-up) holds
  // nothing pressed.
  pads = {{0, In::kRight}};
  Run(Code().Poke(kMap, 0x9F).Poke(kMap + 3, 0x77).Call(kPoller).End());
  EXPECT_EQ(Mem(kMap + 3), 0x77);
}

// --- Random numbers ---------------------------------------------------------------------

// From any seed the generator runs through all 65535 nonzero values before it repeats;
// a seed of 0 does not stick.
TEST_F(OsRoutines, RandGenRunsThroughEveryNonzeroValue) {
  // Count calls until HL comes back to the first value (at most 65536).
  Code code;
  code.LdHL(0x0000).StHL(0x73C8).Call(kRandGen).StHL(kResults);
  code.Bytes({0x01, 0x00, 0x00});  // LD BC,0
  const size_t loop = code.bytes.size();
  code.Bytes({0x03, 0xC5}).Call(kRandGen).Bytes({0xC1});  // INC BC; PUSH BC; CALL; POP BC
  code.Bytes({0xED, 0x5B, Lo(kResults), Hi(kResults)});   // LD DE,(first)
  code.Bytes({0xB7, 0xED, 0x52});                         // OR A; SBC HL,DE
  code.Bytes({0x28, 0x05});                               // JR Z,found
  code.Bytes({0x78, 0xB1, 0x20});                         // LD A,B; OR C; JR NZ,loop
  code.bytes.push_back(static_cast<uint8_t>(loop - (code.bytes.size() + 1)));
  code.StBC(kResults + 2).End();
  Run(code, {}, 400);
  EXPECT_NE(MemWord(kResults), 0x0000);
  EXPECT_EQ(MemWord(kResults + 2), 0xFFFF);  // 65535 calls
}

// --- Timers -----------------------------------------------------------------------------

struct TimerOp {
  enum Kind { Request, Tick, Test, Free } kind;
  uint16_t value;  // frames (Request), calls (Tick), signal (Test, Free)
  uint8_t repeat;  // Request
  int expected;    // A after Request or Test; -1 none
};

struct TimerCase {
  const char* name;
  std::vector<TimerOp> ops;
};

class Timers : public OsRoutines, public testing::WithParamInterface<TimerCase> {};

TEST_P(Timers, SignalsFireAfterTheirFrames) {
  constexpr uint16_t kTable = 0x7200;
  constexpr uint16_t kBlock = 0x7280;
  Code code;
  code.LdHL(kTable).LdDE(kBlock).Call(kInitTimer);
  std::vector<int> expected;
  for (const TimerOp& op : GetParam().ops) {
    switch (op.kind) {
      case TimerOp::Request: code.LdHL(op.value).LdA(op.repeat).Call(kRequestSignal); break;
      case TimerOp::Tick: code.CallTimes(kTimeMgr, op.value); break;
      case TimerOp::Test: code.LdA(static_cast<uint8_t>(op.value)).Call(kTestSignal); break;
      case TimerOp::Free: code.LdA(static_cast<uint8_t>(op.value)).Call(kFreeSignal); break;
    }
    if (op.expected >= 0) {
      code.StA(static_cast<uint16_t>(kResults + expected.size()));
      expected.push_back(op.expected);
    }
  }
  Run(code.End());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Mem(static_cast<uint16_t>(kResults + i)), expected[i]) << "result " << i;
  }
}

using Op = TimerOp;
INSTANTIATE_TEST_SUITE_P(
    BootRom, Timers,
    testing::Values(TimerCase{"OneShotFiresOnceThenIsFreed",
                              {{Op::Request, 3, 0, 0},
                               {Op::Tick, 2, 0, -1},
                               {Op::Test, 0, 0, 0},
                               {Op::Tick, 1, 0, -1},
                               {Op::Test, 0, 0, 1},
                               {Op::Test, 0, 0, 0},
                               {Op::Request, 7, 0, 0}}},
                    TimerCase{"RepeatingFiresEveryPeriod",
                              {{Op::Request, 2, 1, 0},
                               {Op::Tick, 2, 0, -1},
                               {Op::Test, 0, 0, 1},
                               {Op::Test, 0, 0, 0},
                               {Op::Tick, 1, 0, -1},
                               {Op::Test, 0, 0, 0},
                               {Op::Tick, 1, 0, -1},
                               {Op::Test, 0, 0, 1},
                               {Op::Tick, 6, 0, -1},
                               {Op::Test, 0, 0, 1}}},
                    TimerCase{"FreedSignalTestsZeroAndItsNumberIsReused",
                              {{Op::Request, 5, 0, 0},
                               {Op::Request, 1, 0, 1},
                               {Op::Request, 300, 1, 2},
                               {Op::Free, 0, 0, -1},
                               {Op::Tick, 5, 0, -1},
                               {Op::Test, 0, 0, 0},
                               {Op::Test, 1, 0, 1},
                               {Op::Request, 4, 1, 0},
                               {Op::Tick, 4, 0, -1},
                               {Op::Test, 0, 0, 1},
                               {Op::Test, 2, 0, 0},
                               {Op::Tick, 291, 0, -1},
                               {Op::Test, 2, 0, 1}}},
                    TimerCase{"ZeroFramesCountAsOne",
                              {{Op::Request, 0, 0, 0}, {Op::Tick, 1, 0, -1}, {Op::Test, 0, 0, 1}}},
                    TimerCase{"UnknownSignalTestsZero",
                              {{Op::Request, 1, 0, 0}, {Op::Tick, 1, 0, -1}, {Op::Test, 5, 0, 0}}}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

// --- Deferred writes, sprites, parameter blocks ----------------------------------------

TEST_F(OsRoutines, DeferredPutVramWaitsForWriterAndAFullQueueWritesAtOnce) {
  Code code;
  code.Call(kMode1).LdA(2).LdHL(0x7200).Call(kInitWriter).Poke(0x73C6, 1);
  for (uint16_t i = 0; i < 3; ++i) {
    code.LdA(2).LdDE(static_cast<uint16_t>(0x40 + 0x20 * i)).LdHL(kData).LdIY(4).Call(kPutVram);
  }
  code.LdHL(kResults).LdDE(0x1840).LdBC(0x60).Call(kReadVram);  // before WRITER
  code.Call(kWriter).End();
  Run(code, {1, 2, 3, 4});
  // Before WRITER: only the third write, which found the queue full.
  EXPECT_EQ(Mem(kResults), 0x00);
  EXPECT_EQ(Mem(kResults + 0x20), 0x00);
  EXPECT_EQ(Mem(kResults + 0x40), 0x01);
  for (uint16_t at : {0x1840, 0x1860, 0x1880}) EXPECT_EQ(VramText(at, 4), "\x01\x02\x03\x04");
}

TEST_F(OsRoutines, SpriteNameTableGoesToVramInTheOrderTablesOrder) {
  constexpr uint16_t kNames = 0x7200;
  constexpr uint16_t kOrder = 0x7280;
  cart.Put(0x8002, {Lo(kNames), Hi(kNames), Lo(kOrder), Hi(kOrder)});
  Code code;
  code.Call(kMode1);
  for (uint8_t i = 0; i < 12; ++i)
    code.Poke(kNames + i, static_cast<uint8_t>(0x10 * (i / 4) + i % 4));
  code.LdA(3).Call(kInitSprOrder);
  code.Bytes({0x3A, Lo(kOrder + 2), Hi(kOrder + 2)}).StA(kResults);  // order[2] after init
  code.Poke(kOrder, 2).Poke(kOrder + 1, 0).Poke(kOrder + 2, 1);
  code.LdA(3).Call(kWrSprNmTbl).End();
  Run(code);
  EXPECT_EQ(Mem(kResults), 2);
  const std::string expected("\x20\x21\x22\x23\x00\x01\x02\x03\x10\x11\x12\x13", 12);
  EXPECT_EQ(VramText(0x1B00, 12), expected);
}

// The parameter-block forms read their parameters from 0x73BA on.
TEST_F(OsRoutines, ParameterBlockFormsTakeTheirParametersFromTheParameterArea) {
  Code code;
  code.Poke(0x73BA, 7).Poke(0x73BB, 0x5C).Call(kWriteRegisterP);
  code.Poke(0x73BA, 2).Poke(0x73BB, 0x00).Poke(0x73BC, 0x3C).Call(kInitTableP);
  code.LdHL(kData).StHL(0x73BA).LdHL(0x0123).StHL(0x73BC).LdHL(3).StHL(0x73BE).Call(kWriteVramP);
  code.LdHL(0x7280).StHL(0x73BA).LdHL(0x7200).StHL(0x73BC).Call(0x1F9A);  // INIT_TIMERP
  code.LdHL(2).StHL(0x73BA).Poke(0x73BC, 0).Call(kRequestSignalP).StA(kResults);
  code.CallTimes(kTimeMgr, 2).Poke(0x73BA, 0).Call(0x1FA3).StA(kResults + 1);  // TEST_SIGNALP
  Run(code.End(), {0xA1, 0xA2, 0xA3});
  EXPECT_EQ(Video().GetRegisters()[7], 0x5C);
  EXPECT_EQ(Video().GetNameTable(), 0x3C00);
  EXPECT_EQ(VramText(0x0123, 3), "\xA1\xA2\xA3");
  EXPECT_EQ(Mem(kResults), 0);
  EXPECT_EQ(Mem(kResults + 1), 1);
}

// --- Sound engine ------------------------------------------------------------------------

// Records which sound-chip write each frame mark falls after.
class FrameMarks : public PortDevice {
 public:
  explicit FrameMarks(const SoundSpy& sound) : sound(sound) {}
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t) override { ends.push_back(sound.writes.size()); }
  void Reset() override {}
  const SoundSpy& sound;
  std::vector<size_t> ends;
};

// What a channel sounds for a run of frames: period (or noise control) and attenuation;
// attenuation 15 is silence, whatever the period.
struct Span {
  int frames;
  int period;
  int attenuation;
  bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Span& r) {
  return out << "{" << r.frames << " x " << std::hex << r.period << std::dec << "/" << r.attenuation
             << "}";
}

constexpr int kSilent = -1;
constexpr uint16_t kCommand = 0x7302;  // two song numbers for the program to start
constexpr uint16_t kAreas = 0x7100;
constexpr uint16_t kSongs = 0x8300;

struct SongCase {
  const char* name;
  std::vector<std::vector<uint8_t>> songs;  // song n + 1 plays in area n
  int channel;                              // 0 noise, 1-3 tone 1-3
  std::vector<Span> runs;                   // from the first sounding frame, silence after
};

class SoundEngine : public OsRoutines {
 protected:
  // Starts the program: SOUND_INIT, then an NMI of PLAY_SONGS, SOUND_MAN and a frame mark;
  // between NMIs it plays the songs whose numbers the test puts at kCommand.
  void Start(const std::vector<std::vector<uint8_t>>& songs) {
    std::vector<uint8_t> table;
    uint16_t at = kSongs;
    for (size_t n = 0; n < songs.size(); ++n) {
      const uint16_t area = static_cast<uint16_t>(kAreas + 10 * n);
      table.insert(table.end(), {Lo(at), Hi(at), Lo(area), Hi(area)});
      for (uint8_t b : songs[n]) cart.Put(at++, {b});
    }
    for (size_t i = 0; i < table.size(); ++i) cart.Put(kData + i, {table[i]});
    cart.Put(0x8021, {0xC3, 0x00, 0x81});  // JP 0x8100
    cart.Put(0x8100, {0xF5,           0xC5,
                      0xD5,           0xE5,
                      0xDD,           0xE5,  // PUSH AF..IX
                      0xDB,           0xBF,  // IN A,(0xBF)
                      0xCD,           Lo(kPlaySongs),
                      Hi(kPlaySongs), 0xCD,
                      Lo(kSoundMan),  Hi(kSoundMan),
                      0xD3,           0x40,  // OUT (0x40),A: frame mark
                      0xDD,           0xE1,
                      0xE1,           0xD1,
                      0xC1,           0xF1,    // POP IX..AF
                      0xED,           0x45});  // RETN
    Code code;
    code.LdB(static_cast<uint8_t>(songs.size())).LdHL(kData).Call(kSoundInit);
    code.LdBC(0x01A0).Call(kWriteRegister);  // video interrupt on
    code.Poke(kDone, 0x5A);
    const size_t loop = code.bytes.size();
    for (uint16_t slot : {kCommand, static_cast<uint16_t>(kCommand + 1)}) {
      code.Bytes({0x3A, Lo(slot), Hi(slot), 0xB7, 0x28, 0x08});  // LD A,(slot); OR A; JR Z
      code.Bytes({0x47, 0xAF}).StA(slot).Call(kPlayIt);          // LD B,A; XOR A; ...
    }
    code.Bytes({0x76, 0x18});  // HALT; JR loop
    code.bytes.push_back(static_cast<uint8_t>(loop - (code.bytes.size() + 1)));
    for (size_t i = 0; i < code.bytes.size(); ++i) cart.Put(CartImage::kStart + i, {code.bytes[i]});
    Insert(cart.bytes);
    ASSERT_NE(machine.GetCpu().RegisterOutputPorts(0x40, 1, &marks), 0u);
    RunFrames(1);
    ASSERT_EQ(Mem(kDone), 0x5A);
  }
  void Play(uint8_t song, uint8_t second = 0) {
    machine.GetCpu().WriteMemory(kCommand, song);
    machine.GetCpu().WriteMemory(kCommand + 1, second);
  }
  // The channel's state after each frame's PLAY_SONGS, as runs; the silence before the
  // first sound is dropped.
  std::vector<Span> Runs(int channel) {
    int period = 0, attenuation = 15, latched = -1;
    std::vector<Span> runs;
    size_t next = 0;
    for (size_t end : marks.ends) {
      for (; next < end; ++next) {
        const uint8_t b = sound.writes[next];
        if (b & 0x80) {
          latched = (b >> 5) & 3;
          const int ch = latched == 3 ? 0 : latched + 1;
          if (ch != channel) continue;
          if (b & 0x10) {
            attenuation = b & 0x0F;
          } else if (channel == 0) {
            period = b & 0x07;
          } else {
            period = (period & 0x3F0) | (b & 0x0F);
          }
        } else if (latched >= 0 && latched != 3 && latched + 1 == channel) {
          period = (period & 0x0F) | ((b & 0x3F) << 4);
        }
      }
      const Span now = attenuation == 15 ? Span{1, kSilent, 15} : Span{1, period, attenuation};
      if (!runs.empty() && runs.back().period == now.period &&
          runs.back().attenuation == now.attenuation) {
        ++runs.back().frames;
      } else if (!runs.empty() || now.period != kSilent) {
        runs.push_back(now);
      }
    }
    return runs;
  }
  // The runs up to the final silence, which must last to the end.
  std::vector<Span> Sounded(int channel) {
    std::vector<Span> runs = Runs(channel);
    if (!runs.empty()) {
      EXPECT_EQ(runs.back().period, kSilent) << "still sounding at the end";
      runs.pop_back();
    }
    return runs;
  }
  FrameMarks marks{sound};
};

class Songs : public SoundEngine, public testing::WithParamInterface<SongCase> {};

TEST_P(Songs, PlayAsTheirDataSays) {
  Start(GetParam().songs);
  Play(1, GetParam().songs.size() > 1 ? 2 : 0);
  RunFrames(40);
  EXPECT_EQ(Sounded(GetParam().channel), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    BootRom, Songs,
    testing::Values(SongCase{"FixedNotesAndARest",
                             {{0x40, 0x23, 0x41, 0x03, 0x22, 0x40, 0x56, 0x70, 0x02, 0x10}},
                             1,
                             {{3, 0x123, 4}, {2, kSilent, 15}, {2, 0x056, 7}}},
                    SongCase{
                        "EachToneChannel", {{0x80, 0xFF, 0x23, 0x02, 0x90}}, 2, {{2, 0x3FF, 2}}},
                    SongCase{"VolumeSweepStopsAtSilenceWithoutWrapping",
                             {{0xC2, 0x00, 0xC1, 0x0A, 0x18, 0x11, 0xD0}},
                             3,
                             {{1, 0x100, 12}, {1, 0x100, 13}, {1, 0x100, 14}}},
                    SongCase{"VolumeSweepFirstStepLaterSteps",
                             {{0x42, 0x80, 0x20, 0x08, 0x13, 0x23, 0x10}},
                             1,
                             {{3, 0x080, 2}, {2, 0x080, 3}, {2, 0x080, 4}, {1, 0x080, 5}}},
                    SongCase{"LouderSweepStopsAtFullVolume",
                             {{0x42, 0x80, 0x10, 0x05, 0xF4, 0x11, 0x10}},
                             1,
                             {{1, 0x080, 1}, {4, 0x080, 0}}},
                    SongCase{"FrequencySweepEndsWithItsLastStep",
                             {{0x41, 0x10, 0x40, 0x04, 0x21, 0x02, 0x10}},
                             1,
                             {{1, 0x010, 4}, {2, 0x012, 4}, {2, 0x014, 4}, {2, 0x016, 4}}},
                    SongCase{"FrequencySweepDownAndVolumeSweep",
                             {{0x43, 0x20, 0x00, 0x03, 0x11, 0xF0, 0x13, 0x11, 0x10}},
                             1,
                             {{1, 0x020, 0}, {1, 0x010, 1}, {1, 0x000, 2}}},
                    SongCase{"NoiseNoteAndSweep",
                             {{0x00, 0x35, 0x03, 0x02, 0x86, 0x05, 0x14, 0x11, 0x10}},
                             0,
                             {{3, 5, 3}, {1, 6, 8}, {1, 6, 9}, {1, 6, 10}, {1, 6, 11}, {1, 6, 12}}},
                    // Both areas on tone 1: the first area's note sounds while it lasts.
                    SongCase{"FirstAreaHasTheChannelWhileItsNotePlays",
                             {{0x40, 0x00, 0x11, 0x04, 0x10}, {0x40, 0x00, 0x22, 0x08, 0x10}},
                             1,
                             {{4, 0x100, 1}, {4, 0x200, 2}}}),
    [](const testing::TestParamInfo<SongCase>& info) { return info.param.name; });

TEST_F(SoundEngine, ARepeatingSongStartsOverForGood) {
  Start({{0x40, 0x30, 0x20, 0x02, 0x21, 0x18}});
  Play(1);
  RunFrames(40);
  const std::vector<Span> runs = Runs(1);
  ASSERT_GE(runs.size(), 20u);
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    EXPECT_EQ(runs[i], (i % 2 == 0 ? Span{2, 0x030, 2} : Span{1, kSilent, 15})) << i;
  }
}

TEST_F(SoundEngine, PlayItOfTheSongPlayingLeavesItPlayingOn) {
  Start({{0x40, 0x40, 0x01, 0x06, 0x10}});
  Play(1);
  RunFrames(4);
  Play(1);
  RunFrames(20);
  EXPECT_EQ(Sounded(1), (std::vector<Span>{{6, 0x140, 0}}));
}

TEST_F(SoundEngine, PlayItOfAnotherSongInTheAreaReplacesIt) {
  // Both songs in area 0: entries 1 and 2 name the same area.
  Start({{0x40, 0x40, 0x01, 0x06, 0x10}});
  cart.Put(kData + 4, {Lo(kSongs + 5), Hi(kSongs + 5), Lo(kAreas), Hi(kAreas)});
  cart.Put(kSongs + 5, {0x40, 0x50, 0x02, 0x03, 0x10});
  Insert(cart.bytes);  // the frame marks stay on their port
  RunFrames(1);
  Play(1);
  RunFrames(3);
  Play(2);
  RunFrames(20);
  const std::vector<Span> runs = Sounded(1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].period, 0x140);
  EXPECT_LT(runs[0].frames, 6);
  EXPECT_EQ(runs[1], (Span{3, 0x250, 0}));
}

// Programs stop a song by writing 0xFF into its area; it falls silent at once.
TEST_F(SoundEngine, ASongStoppedThroughItsAreaFallsSilent) {
  Start({{0x40, 0x40, 0x01, 0x30, 0x10}});
  Play(1);
  RunFrames(5);
  machine.GetCpu().WriteMemory(kAreas, 0xFF);
  RunFrames(10);
  const std::vector<Span> runs = Sounded(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].frames, 6);
  EXPECT_EQ(Mem(kAreas), 0xFF);
}

TEST_F(SoundEngine, SoundInitMarksEveryAreaIdleAndAnEndedSongIdlesItsArea) {
  Start({{0x40, 0x40, 0x01, 0x02, 0x10}, {0x90}, {0x90}});
  for (uint16_t n = 0; n < 3; ++n) EXPECT_EQ(Mem(kAreas + 10 * n), 0xFF) << n;
  EXPECT_EQ(MemWord(0x7020), kData);
  Play(1);
  // The song's one note lasts two frames: playing after the first, idle a few later.
  RunFrames(1);
  EXPECT_EQ(Mem(kAreas), 1);
  RunFrames(4);
  EXPECT_EQ(Mem(kAreas), 0xFF);
}

}  // namespace
