// SPDX-License-Identifier: MIT
// Instructions whose rules are easy to get wrong: cycle additions of taken branches, flags of
// the special cases, the mended flags (H of 16-bit arithmetic, CCF, LD A,I/R, DI), block
// instructions, index addressing and address wrap-around.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/core/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;
// Masks for the named bits of F. Bits 5 and 3 (0x28) have no name here, so the cases that involve
// them use literals. F is mostly compared as a whole, so a flag that should have stayed or been
// cleared fails a case too.
constexpr uint8_t S = 0x80, Z = 0x40, H = 0x10, PV = 0x04, N = 0x02, C = 0x01;

// One table row, filled by position, so the field order matters to every table below. The cycle
// count is the total over all steps, not that of one step. A null setup is allowed, but check is
// called without a test, and an empty std::function would throw.
struct Case {
  const char* name;
  std::vector<uint8_t> code;  // at 0x0100, where PC starts
  std::function<void(TestCpu&)> setup;
  std::function<void(TestCpu&)> check;
  uint32_t cycles;
  // Number of Step calls. A repeating instruction needs one for each pass, so DJNZ from B = 0 asks
  // for 256. The default only works for rows that leave it out because the field comes last.
  int steps = 1;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class Instruction : public testing::TestWithParam<Case> {};

// Runs any row of any table on a fresh TestCpu, so no state passes from one case to the next.
TEST_P(Instruction, HasTheDocumentedEffect) {
  const Case& p = GetParam();
  TestCpu t;
  t.Load(0x0100, p.code);
  t.cpu.regs.pc = 0x0100;
  // Setup comes after the load and after PC is set, so it can change registers, memory or ports
  // without being overwritten.
  if (p.setup) p.setup(t);
  for (int k = 0; k < p.steps; ++k) t.cpu.Step();
  EXPECT_EQ(t.cpu.GetCycleCounter(), p.cycles);
  // Bytes that raise a trap fail the case even when its registers and cycles come out as expected.
  EXPECT_TRUE(t.traps.empty());
  p.check(t);
}

// Returns a reference, so the setups can assign through it.
Z80Registers& R(TestCpu& t) {
  return t.cpu.regs;
}
// A is the high byte of AF and F the low one, so a setup of af.w = 0x7F01 means A = 0x7F with only
// C set.
uint8_t A(const TestCpu& t) {
  return t.cpu.regs.af.b.h;
}
uint8_t F(const TestCpu& t) {
  return t.cpu.regs.af.b.l;
}

// Relative jumps count from the address after the instruction: 0xFE is -2, and 0x0102 - 2 leads
// back to 0x0100, while 0x10 leads to 0x0112.
const Case kBranches[] = {
    {"DjnzWithBOneFallsThrough",
     {0x10, 0xFE},
     [](TestCpu& c) { R(c).bc.b.h = 1; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.b.h, 0);
       EXPECT_EQ(t.cpu.regs.pc, 0x0102);
     },
     8},
    // B = 0: 256 passes, 255 of them jumps.
    {"DjnzFromZeroRuns256Times",
     {0x10, 0xFE},
     [](TestCpu& c) { R(c).bc.b.h = 0; },
     [](TestCpu& t) {
       // B is decremented before the test, so 0 first becomes 0xFF and jumps. Only the 256th pass
       // reaches 0 and falls through, which gives 255 * 13 + 8 = 3,323 cycles.
       EXPECT_EQ(t.cpu.regs.bc.b.h, 0);
       EXPECT_EQ(t.cpu.regs.pc, 0x0102);
     },
     255 * 13 + 8,
     256},
    {"JrToItself", {0x18, 0xFE}, nullptr, [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x0100); }, 12},
    {"JrCcTakenAddsFive",
     {0x38, 0x10},
     [](TestCpu& c) { R(c).af.b.l = C; },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x0112); },
     12},
    {"JrCcNotTaken",
     {0x30, 0x10},
     [](TestCpu& c) { R(c).af.b.l = C; },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x0102); },
     7},
    {"JpZTakenCostsTen",
     {0xCA, 0x34, 0x12},
     [](TestCpu& c) { R(c).af.b.l = Z; },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x1234); },
     10},
    {"CallCcTakenAddsSeven",
     {0xEC, 0x34, 0x12},
     [](TestCpu& c) { R(c).af.b.l = PV; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.pc, 0x1234);
       // No setup touches SP here, so the case relies on TestCpu starting it at 0xF000. The return
       // address 0x0103 lies with its low byte at the lower address.
       EXPECT_EQ(t.cpu.regs.sp, 0xEFFE);
       EXPECT_EQ(t.cpu.ReadMemory(0xEFFE), 0x03);
       EXPECT_EQ(t.cpu.ReadMemory(0xEFFF), 0x01);
     },
     17},
    {"CallCcNotTaken",
     {0xF4, 0x34, 0x12},
     [](TestCpu& c) { R(c).af.b.l = S; },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x0103); },
     10},
    {"RetCcTakenAddsSix",
     {0xF8},
     [](TestCpu& c) {
       // 0xF8 returns when S is set. The word on the stack is 0x5678, low byte first, and SP moves
       // up by two.
       R(c).af.b.l = S;
       R(c).sp = 0x8000;
       c.cpu.WriteMemory(0x8000, 0x78);
       c.cpu.WriteMemory(0x8001, 0x56);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.pc, 0x5678);
       EXPECT_EQ(t.cpu.regs.sp, 0x8002);
     },
     11},
    {"RetCcNotTaken",
     {0xC0},
     [](TestCpu& c) { R(c).af.b.l = Z; },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.pc, 0x0101); },
     5},
    {"RstPushesNextAddress",
     {0xFF},
     nullptr,
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.pc, 0x0038);
       // The instruction is one byte long, so the pushed address is 0x0101 and both stack bytes
       // are 0x01.
       EXPECT_EQ(t.cpu.ReadMemory(0xEFFE), 0x01);
       EXPECT_EQ(t.cpu.ReadMemory(0xEFFF), 0x01);
     },
     11},
};
// The lambda turns the row name into the test name. GoogleTest accepts only letters, digits and
// underscores there, and names must be unique within one table.
INSTANTIATE_TEST_SUITE_P(Branches, Instruction, testing::ValuesIn(kBranches),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kFlags[] = {
    {"IncA7FSetsSHPV",
     {0x3C},
     [](TestCpu& c) { R(c).af.w = 0x7F01; },
     [](TestCpu& t) {
       // 0x7F + 1 carries out of bit 3 (H) and turns a positive number negative (P/V). INC leaves
       // C alone, so the C from the setup must survive.
       EXPECT_EQ(A(t), 0x80);
       EXPECT_EQ(F(t), S | H | PV | C);
     },
     4},
    {"DecA80SetsHPVN",
     {0x3D},
     [](TestCpu& c) { R(c).af.w = 0x8000; },
     [](TestCpu& t) {
       // 0x80 - 1 borrows from bit 4 (H) and goes from negative to positive, which is a signed
       // overflow (P/V).
       EXPECT_EQ(A(t), 0x7F);
       EXPECT_EQ(F(t), H | PV | N);
     },
     4},
    {"AddAB8080",
     {0x80},
     [](TestCpu& c) { R(c).af.w = 0x8000, R(c).bc.b.h = 0x80; },
     [](TestCpu& t) {
       // The sum is 0x100: A keeps 0 and C takes the ninth bit. Two negative operands with a
       // positive result set P/V, and the low nibbles 0 + 0 leave H clear.
       EXPECT_EQ(A(t), 0x00);
       EXPECT_EQ(F(t), Z | PV | C);
     },
     4},
    {"CpBKeepsA",
     {0xB8},
     [](TestCpu& c) { R(c).af.w = 0x1000, R(c).bc.b.h = 0x20; },
     [](TestCpu& t) {
       // The comparison computes 0x10 - 0x20 = 0xF0 for the flags only. S and C come from the
       // borrow, and H stays clear because the low nibbles are equal.
       EXPECT_EQ(A(t), 0x10);
       EXPECT_EQ(F(t), S | N | C);
     },
     4},
    {"AndAZero",
     {0xA7},
     [](TestCpu& c) { R(c).af.w = 0x00FF; },
     [](TestCpu& t) { EXPECT_EQ(F(t), 0x54); },
     4},
    {"OrA80",
     {0xB7},
     [](TestCpu& c) { R(c).af.w = 0x80FF; },
     [](TestCpu& t) { EXPECT_EQ(F(t), 0x80); },
     4},
    {"XorAClearsEverythingButZP",
     {0xAF},
     [](TestCpu& c) { R(c).af.w = 0x5AFF; },
     [](TestCpu& t) {
       // F starts as 0xFF, so the exact 0x44 also shows that bits 5 and 3 are cleared. P/V is
       // parity here, and a zero result has even parity.
       EXPECT_EQ(A(t), 0);
       EXPECT_EQ(F(t), 0x44);
     },
     4},
    {"SubA",
     {0x97},
     [](TestCpu& c) { R(c).af.w = 0x5AFF; },
     [](TestCpu& t) { EXPECT_EQ(F(t), 0x42); },
     4},
    {"SbcAAWithoutCarry",
     {0x9F},
     [](TestCpu& c) { R(c).af.w = 0x5A00; },
     [](TestCpu& t) {
       EXPECT_EQ(A(t), 0x00);
       EXPECT_EQ(F(t), 0x42);
     },
     4},
    {"SbcAAWithCarry",
     {0x9F},
     [](TestCpu& c) { R(c).af.w = 0x5A01; },
     [](TestCpu& t) {
       // 0x5A - 0x5A - 1 is -1, so A becomes 0xFF and the borrow runs through both nibbles: S, H,
       // N and C make 0x93.
       EXPECT_EQ(A(t), 0xFF);
       EXPECT_EQ(F(t), 0x93);
     },
     4},
    {"DaaAfter15Plus27",
     {0xC6, 0x27, 0x27},
     [](TestCpu& c) { R(c).af.w = 0x1500; },
     [](TestCpu& t) {
       // The addition leaves 0x3C. Its low nibble is above 9, so DAA adds 6 and gets 0x42, the
       // decimal sum of 15 and 27.
       EXPECT_EQ(A(t), 0x42);
       EXPECT_EQ(F(t) & C, 0);
     },
     11,
     2},
    {"DaaAfter99Plus01",
     {0xC6, 0x01, 0x27},
     [](TestCpu& c) { R(c).af.w = 0x9900; },
     [](TestCpu& t) {
       // The addition leaves 0x9A. DAA adds 0x66 and gets 0x100, so A is 0 and C stands for the
       // decimal hundred.
       EXPECT_EQ(A(t), 0x00);
       EXPECT_EQ(F(t) & (Z | PV | C), Z | PV | C);
     },
     11,
     2},
    {"CcfWithHAndCSet",
     {0x3F},
     [](TestCpu& c) { R(c).af.w = H | C; },
     [](TestCpu& t) { EXPECT_EQ(F(t), H); },
     4},
    // H takes the old carry: clear here, although it was set.
    {"CcfMovesOldCarryIntoH",
     {0x3F},
     [](TestCpu& c) { R(c).af.w = H | N; },
     [](TestCpu& t) { EXPECT_EQ(F(t), C); },
     4},
    {"ScfKeepsBits53",
     {0x37},
     [](TestCpu& c) { R(c).af.w = 0x28 | H | N; },
     [](TestCpu& t) { EXPECT_EQ(F(t), 0x28 | C); },
     4},
    {"CplSetsHN",
     {0x2F},
     [](TestCpu& c) { R(c).af.w = 0x3C00; },
     [](TestCpu& t) {
       EXPECT_EQ(A(t), 0xC3);
       EXPECT_EQ(F(t), H | N);
     },
     4},
    {"RlcaKeepsSZPV",
     {0x07},
     [](TestCpu& c) { R(c).af.w = 0x81C4 | H | N; },
     [](TestCpu& t) {
       // Bit 7 of 0x81 goes both to bit 0 and to C. S, Z and P/V keep their old values, though
       // they do not describe the result 0x03.
       EXPECT_EQ(A(t), 0x03);
       EXPECT_EQ(F(t), 0xC4 | C);
     },
     4},
    {"InANReadsUnmappedPortAndKeepsF",
     {0xDB, 0x20},
     [](TestCpu& c) {
       // 0xD7 has all six named flags set, so any flag that this form of IN changed would show. IN
       // r,(C), in a later table, does set flags.
       R(c).af.w = 0x00D7;
       c.cpu.DetachAll();
     },
     [](TestCpu& t) {
       EXPECT_EQ(A(t), 0xFF);
       EXPECT_EQ(F(t), 0xD7);
     },
     11},
};
INSTANTIATE_TEST_SUITE_P(Flags, Instruction, testing::ValuesIn(kFlags),
                         [](const auto& info) { return std::string(info.param.name); });

// H of the 16-bit additions and subtractions is the carry (borrow) out of bit 11.
const Case kSixteenBit[] = {
    {"AddHlHalfCarry",
     {0x09},
     [](TestCpu& c) { R(c).hl.w = 0x0FFF, R(c).bc.w = 0x0001, R(c).af.w = S | Z | PV | N; },
     [](TestCpu& t) {
       // 0x0FFF + 1 carries out of bit 11. S, Z and P/V pass through unchanged, and N is cleared.
       EXPECT_EQ(t.cpu.regs.hl.w, 0x1000);
       EXPECT_EQ(F(t), S | Z | PV | H);
     },
     11},
    {"AddHlCarryWithoutHalf",
     {0x19},
     [](TestCpu& c) { R(c).hl.w = 0xF000, R(c).de.w = 0x1000; },
     [](TestCpu& t) {
       // The result is zero, yet Z stays clear because this addition does not touch it. With no AF
       // in the setup, the case relies on F starting at 0.
       EXPECT_EQ(t.cpu.regs.hl.w, 0x0000);
       EXPECT_EQ(F(t), C);
     },
     11},
    {"AddIxIxHalfCarry",
     {0xDD, 0x29},
     [](TestCpu& c) { R(c).ix = 0x0800; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.ix, 0x1000);
       EXPECT_EQ(F(t), H);
     },
     15},
    {"AddIySpHalfCarry",
     {0xFD, 0x39},
     [](TestCpu& c) { R(c).iy = 0x0F00, R(c).sp = 0x0100; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.iy, 0x1000);
       EXPECT_EQ(F(t), H);
     },
     15},
    {"AdcHlCarryInReachesBit12",
     {0xED, 0x4A},
     [](TestCpu& c) { R(c).hl.w = 0x0FFF, R(c).bc.w = 0x0000, R(c).af.w = C; },
     [](TestCpu& t) {
       // BC is 0, so the carry into bit 12 comes from the carry flag alone. An H worked out from
       // the two operands without the carry would be missed here.
       EXPECT_EQ(t.cpu.regs.hl.w, 0x1000);
       EXPECT_EQ(F(t), H);
     },
     15},
    {"AdcHlOverflow",
     {0xED, 0x5A},
     [](TestCpu& c) { R(c).hl.w = 0x7FFF, R(c).de.w = 0x0001; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.hl.w, 0x8000);
       EXPECT_EQ(F(t), S | H | PV);
     },
     15},
    {"SbcHlBorrowFromBit12",
     {0xED, 0x42},
     [](TestCpu& c) { R(c).hl.w = 0x1000, R(c).bc.w = 1; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.hl.w, 0x0FFF);
       EXPECT_EQ(F(t), H | N);
     },
     15},
    {"SbcHlHlWithCarry",
     {0xED, 0x62},
     [](TestCpu& c) { R(c).hl.w = 0x1234, R(c).af.w = C; },
     [](TestCpu& t) {
       // HL - HL - 1 gives 0xFFFF for any HL. The borrow passes bits 11 and 15, setting H and C,
       // but there is no signed overflow, so P/V is clear.
       EXPECT_EQ(t.cpu.regs.hl.w, 0xFFFF);
       EXPECT_EQ(F(t), S | H | N | C);
     },
     15},
};
INSTANTIATE_TEST_SUITE_P(SixteenBit, Instruction, testing::ValuesIn(kSixteenBit),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases about flip-flop copies give IFF1 and IFF2 different values, so that using the wrong
// one shows.
const Case kInterruptState[] = {
    // P/V of LD A,I and LD A,R shows IFF2.
    {"LdAIShowsIff2",
     {0xED, 0x57},
     [](TestCpu& c) { R(c).i = 0x80, R(c).iff1 = 0, R(c).iff2 = 1, R(c).af.w = 0x00FF; },
     [](TestCpu& t) {
       EXPECT_EQ(A(t), 0x80);
       EXPECT_EQ(F(t), S | PV | C);
     },
     9},
    {"LdAIWithIff2Clear",
     {0xED, 0x57},
     [](TestCpu& c) { R(c).i = 0x00, R(c).iff1 = 1, R(c).iff2 = 0; },
     [](TestCpu& t) { EXPECT_EQ(F(t), Z); },
     9},
    // R is incremented after the LD R,A step: 0x7F becomes 0x80.
    {"LdRAThenLdAR",
     {0xED, 0x4F, 0xED, 0x5F},
     [](TestCpu& c) { R(c).af.w = 0x7F00, R(c).iff1 = 0, R(c).iff2 = 1; },
     [](TestCpu& t) {
       // R goes up by one for each step, not for each opcode byte, and counts through bit 7. LD
       // A,R therefore reads 0x80, and the second step leaves 0x81.
       EXPECT_EQ(A(t), 0x80);
       EXPECT_EQ(F(t), S | PV);
       EXPECT_EQ(t.cpu.regs.r, 0x81);
     },
     18,
     2},
    {"DiClearsBothFlipFlops",
     {0xF3},
     [](TestCpu& c) { R(c).iff1 = R(c).iff2 = 1; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.iff1, 0);
       EXPECT_EQ(t.cpu.regs.iff2, 0);
     },
     4},
    {"EiSetsBothAtOnce",
     {0xFB},
     nullptr,
     [](TestCpu& t) {
       // Both are read right after the single EI step, so setting them one instruction later would
       // fail.
       EXPECT_EQ(t.cpu.regs.iff1, 1);
       EXPECT_EQ(t.cpu.regs.iff2, 1);
     },
     4},
    {"RetiLeavesIff1",
     {0xED, 0x4D},
     [](TestCpu& c) {
       R(c).iff1 = 0, R(c).iff2 = 1, R(c).sp = 0x8000;
       c.cpu.WriteMemory(0x8000, 0x00);
       c.cpu.WriteMemory(0x8001, 0x20);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.pc, 0x2000);
       EXPECT_EQ(t.cpu.regs.iff1, 0);
     },
     14},
    {"RetnCopiesIff2",
     {0xED, 0x45},
     [](TestCpu& c) {
       // The same start state as the RETI case, so the opcode alone decides whether IFF1 becomes 1
       // or stays 0.
       R(c).iff1 = 0, R(c).iff2 = 1, R(c).sp = 0x8000;
       c.cpu.WriteMemory(0x8000, 0x00);
       c.cpu.WriteMemory(0x8001, 0x20);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.pc, 0x2000);
       EXPECT_EQ(t.cpu.regs.iff1, 1);
     },
     14},
    {"ImModes",
     {0xED, 0x5E, 0xED, 0x56},
     nullptr,
     [](TestCpu& t) { EXPECT_EQ(t.cpu.regs.im, 1); },
     16,
     2},
};
INSTANTIATE_TEST_SUITE_P(InterruptState, Instruction, testing::ValuesIn(kInterruptState),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kCb[] = {
    {"SllHlSetsBitZeroAndCarry",
     {0xCB, 0x36},
     [](TestCpu& c) {
       // SLL shifts left and fills bit 0 with 1: 0x80 becomes 0x01, and the old bit 7 goes to C.
       R(c).hl.w = 0x9000;
       c.cpu.WriteMemory(0x9000, 0x80);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0x9000), 0x01);
       EXPECT_EQ(F(t), C);
     },
     15},
    {"Bit7HKeepsSPVC",
     {0xCB, 0x7C},
     [](TestCpu& c) { R(c).hl.w = 0x8000, R(c).af.w = PV | N; },
     [](TestCpu& t) { EXPECT_EQ(F(t), H | PV); },
     8},
    {"Bit0HLiOfZero",
     {0xCB, 0x46},
     [](TestCpu& c) {
       // Bit 0 of 0xFE is 0, which sets Z. S and C are in F beforehand and must be kept, while H
       // is set by the test itself.
       R(c).hl.w = 0x9000, R(c).af.w = S | C;
       c.cpu.WriteMemory(0x9000, 0xFE);
     },
     [](TestCpu& t) { EXPECT_EQ(F(t), S | Z | H | C); },
     12},
    {"ResSetOnRegisterAndMemory",
     {0xCB, 0xB8, 0xCB, 0xFE},
     [](TestCpu& c) {
       R(c).bc.b.h = 0xFF, R(c).hl.w = 0x9000;
       c.cpu.WriteMemory(0x9000, 0x00);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.b.h, 0x7F);
       EXPECT_EQ(t.cpu.ReadMemory(0x9000), 0x80);
     },
     8 + 15,
     2},
    {"RrThroughCarry",
     {0xCB, 0x1F},
     [](TestCpu& c) { R(c).af.w = 0x0201; },
     [](TestCpu& t) {
       // The old carry enters at bit 7 and bit 0 leaves into C: 0x02 with C set becomes 0x81 with
       // C clear. Two set bits make the parity even.
       EXPECT_EQ(A(t), 0x81);
       EXPECT_EQ(F(t), S | PV);
     },
     8},
};
INSTANTIATE_TEST_SUITE_P(Cb, Instruction, testing::ValuesIn(kCb),
                         [](const auto& info) { return std::string(info.param.name); });

void Fill(TestCpu& c, uint16_t at, const std::vector<uint8_t>& bytes) {
  c.Load(at, bytes);
}

const Case kBlock[] = {
    // Each step is a pass of its own: 21 cycles while it repeats, 16 for the last.
    {"LdirCopiesAndCounts21PerRepeatAnd16ForTheLast",
     {0xED, 0xB0},
     [](TestCpu& c) {
       R(c).hl.w = 0x9000, R(c).de.w = 0xA000, R(c).bc.w = 3, R(c).af.w = S | Z | PV | C | H;
       // The fourth byte lies beyond BC = 3 and must not be copied. The check of 0xA003 relies on
       // untouched memory holding 0xFF.
       Fill(c, 0x9000, {1, 2, 3, 4});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0xA000), 1);
       EXPECT_EQ(t.cpu.ReadMemory(0xA002), 3);
       EXPECT_EQ(t.cpu.ReadMemory(0xA003), 0xFF);
       EXPECT_EQ(t.cpu.regs.bc.w, 0);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x9003);
       EXPECT_EQ(t.cpu.regs.de.w, 0xA003);
       EXPECT_EQ(t.cpu.regs.pc, 0x0102);
       EXPECT_EQ(F(t), S | Z | C);
     },
     21 + 21 + 16,
     3},
    // After one step PC is back on the LDIR, with P/V showing that BC has not run out.
    {"LdirStepRepeatsItself",
     {0xED, 0xB0},
     [](TestCpu& c) {
       R(c).hl.w = 0x9000, R(c).de.w = 0xA000, R(c).bc.w = 3, R(c).af.w = H | N;
       Fill(c, 0x9000, {1, 2, 3});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0xA000), 1);
       EXPECT_EQ(t.cpu.ReadMemory(0xA001), 0xFF);
       EXPECT_EQ(t.cpu.regs.bc.w, 2);
       // PC returns to the ED prefix, not to the second byte, so that the next step decodes the
       // whole instruction again.
       EXPECT_EQ(t.cpu.regs.pc, 0x0100);
       EXPECT_EQ(t.cpu.regs.r, 1);
       EXPECT_EQ(F(t), PV);
     },
     21},
    // BC = 0: 65,536 bytes, here the whole image onto itself.
    {"LdirFromZeroCopies65536",
     {0xED, 0xB0},
     [](TestCpu& c) { R(c).hl.w = 0x4000, R(c).de.w = 0x4000, R(c).bc.w = 0; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.w, 0);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x4000);
       EXPECT_EQ(t.cpu.regs.de.w, 0x4000);
       // The copy also passes over the running LDIR itself. With HL equal to DE, each byte is
       // written back unchanged, so the instruction survives.
       EXPECT_EQ(t.cpu.ReadMemory(0x0100), 0xED);
       EXPECT_EQ(t.cpu.regs.pc, 0x0102);
     },
     65535 * 21 + 16,
     65536},
    // Overlapping forward copy replicates the first byte.
    {"LdirOverlapFills",
     {0xED, 0xB0},
     [](TestCpu& c) {
       // DE is one ahead of HL, so each pass reads the byte written by the pass before. Copying
       // the source as a block first would put 0x5A at 0x9001 only.
       R(c).hl.w = 0x9000, R(c).de.w = 0x9001, R(c).bc.w = 4;
       Fill(c, 0x9000, {0x5A});
     },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.ReadMemory(0x9004), 0x5A); },
     3 * 21 + 16,
     4},
    {"LddrGoesDown",
     {0xED, 0xB8},
     [](TestCpu& c) {
       // HL and DE start at the last byte, and both end one below the first.
       R(c).hl.w = 0x9001, R(c).de.w = 0xA001, R(c).bc.w = 2;
       Fill(c, 0x9000, {7, 8});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0xA000), 7);
       EXPECT_EQ(t.cpu.ReadMemory(0xA001), 8);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x8FFF);
     },
     21 + 16,
     2},
    {"LdiSetsPVWhileBCRemains",
     {0xED, 0xA0},
     [](TestCpu& c) { R(c).hl.w = 0x9000, R(c).de.w = 0xA000, R(c).bc.w = 2, R(c).af.w = H | N; },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.w, 1);
       EXPECT_EQ(F(t), PV);
     },
     16},
    {"CpirMatchOnFirstByte",
     {0xED, 0xB1},
     [](TestCpu& c) {
       // The match stops the repeat with BC = 4 left. Z and P/V are therefore set together, and
       // the pass costs 16 cycles, not 21.
       R(c).hl.w = 0x9000, R(c).bc.w = 5, R(c).af.w = 0x4200;
       Fill(c, 0x9000, {0x42});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.w, 4);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x9001);
       EXPECT_EQ(F(t), Z | PV | N);
       EXPECT_EQ(t.cpu.regs.pc, 0x0102);
     },
     16},
    {"CpirWithoutMatchRunsOut",
     {0xED, 0xB1},
     [](TestCpu& c) {
       R(c).hl.w = 0x9000, R(c).bc.w = 3, R(c).af.w = 0x4201;
       // The matching 0x42 sits just past the count, so a search running one byte too far would
       // find it.
       Fill(c, 0x9000, {0x10, 0x20, 0x30, 0x42});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.w, 0);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x9003);
       EXPECT_EQ(F(t), N | C);  // 0x42 - 0x30: no borrow anywhere; C kept
     },
     21 + 21 + 16,
     3},
    {"CpdrMatchOnThirdByte",
     {0xED, 0xB9},
     [](TestCpu& c) {
       R(c).hl.w = 0x9002, R(c).bc.w = 3, R(c).af.w = 0x4200;
       // Going down, the search sees 0x44, 0x43 and then 0x42. The match falls on the last count,
       // so Z is set while P/V is clear.
       Fill(c, 0x9000, {0x42, 0x43, 0x44});
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.regs.bc.w, 0);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x8FFF);
       EXPECT_EQ(F(t), Z | N);
     },
     21 + 21 + 16,
     3},
    {"InirTwoBytes",
     {0xED, 0xB2},
     [](TestCpu& c) {
       // B = 2 is the byte count and C = 0x77 the port. The port must stay 0x77 while B counts
       // down.
       R(c).hl.w = 0x9000, R(c).bc.w = 0x0277;
       c.ports.script = {0xAB, 0xCD};
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.ports.reads.size(), 2u);
       EXPECT_EQ(t.ports.reads[0].port, 0x77);
       EXPECT_EQ(t.cpu.ReadMemory(0x9000), 0xAB);
       EXPECT_EQ(t.cpu.ReadMemory(0x9001), 0xCD);
       EXPECT_EQ(t.cpu.regs.bc.b.h, 0);
       EXPECT_EQ(F(t), 0x42);
     },
     21 + 16,
     2},
    {"OtirFromZeroWrites256",
     {0xED, 0xB3},
     [](TestCpu& c) { R(c).hl.w = 0x9000, R(c).bc.w = 0x0010; },
     [](TestCpu& t) {
       // B = 0 counts as 256: it wraps to 0xFF on the first pass, and HL advances by 0x100.
       EXPECT_EQ(t.ports.writes.size(), 256u);
       EXPECT_EQ(t.ports.writes[0].port, 0x10);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x9100);
       EXPECT_EQ(F(t), 0x42);
     },
     255 * 21 + 16,
     256},
    {"IniLastByteSetsZ",
     {0xED, 0xA2},
     [](TestCpu& c) {
       R(c).hl.w = 0x9000, R(c).bc.w = 0x0120, R(c).af.w = 0x00FF;
       c.ports.script = {0xAB};
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0x9000), 0xAB);
       EXPECT_EQ(F(t), Z | N);
     },
     16},
    {"OutdBytesRemain",
     {0xED, 0xAB},
     [](TestCpu& c) {
       // B goes from 3 to 2, so Z stays clear, and the D form moves HL down.
       R(c).hl.w = 0x9000, R(c).bc.w = 0x0320;
       Fill(c, 0x9000, {0x66});
     },
     [](TestCpu& t) {
       // An ASSERT, since the next line indexes the first write and must not run on an empty list.
       ASSERT_EQ(t.ports.writes.size(), 1u);
       EXPECT_EQ(t.ports.writes[0].value, 0x66);
       EXPECT_EQ(t.cpu.regs.hl.w, 0x8FFF);
       EXPECT_EQ(F(t), N);
     },
     16},
};
INSTANTIATE_TEST_SUITE_P(Block, Instruction, testing::ValuesIn(kBlock),
                         [](const auto& info) { return std::string(info.param.name); });

// Index displacements are signed bytes, so 0xFF is -1, 0xFE is -2 and 0x80 is -128.
const Case kIndexAndPorts[] = {
    {"LdHFromIxPlus5UsesRealH",
     {0xDD, 0x66, 0x05},
     [](TestCpu& c) {
       R(c).ix = 0x9000;
       c.cpu.WriteMemory(0x9005, 0x77);
     },
     [](TestCpu& t) {
       // With a memory operand the prefix affects only the address, so the byte goes to H and not
       // to the high half of IX.
       EXPECT_EQ(t.cpu.regs.hl.b.h, 0x77);
       EXPECT_EQ(t.cpu.regs.ix, 0x9000);
     },
     19},
    {"LdAFromIyMinus1",
     {0xFD, 0x7E, 0xFF},
     [](TestCpu& c) {
       R(c).iy = 0x9000;
       c.cpu.WriteMemory(0x8FFF, 0x31);
     },
     [](TestCpu& t) { EXPECT_EQ(A(t), 0x31); },
     19},
    {"LdIxdNTakesDisplacementFirst",
     {0xDD, 0x36, 0x80, 0x99},
     [](TestCpu& c) { R(c).ix = 0x0050; },
     [](TestCpu& t) {
       // The displacement comes before the value. Taken the other way round, the bytes would write
       // 0x80 to 0xFFE9.
       EXPECT_EQ(t.cpu.ReadMemory(0xFFD0), 0x99);  // 0x0050 - 0x80 wraps
       EXPECT_EQ(t.cpu.regs.pc, 0x0104);
     },
     19},
    {"RlcIxPlus2",
     {0xDD, 0xCB, 0x02, 0x06},
     [](TestCpu& c) {
       // After DD CB the displacement comes before the last opcode byte. 0x81 rotates to 0x03,
       // with bit 7 copied to C.
       R(c).ix = 0x9000;
       c.cpu.WriteMemory(0x9002, 0x81);
     },
     [](TestCpu& t) {
       EXPECT_EQ(t.cpu.ReadMemory(0x9002), 0x03);
       EXPECT_EQ(F(t), PV | C);
       EXPECT_EQ(t.cpu.regs.pc, 0x0104);
     },
     23},
    {"SetOnIyMinus",
     {0xFD, 0xCB, 0xFE, 0xC6},
     [](TestCpu& c) {
       R(c).iy = 0x9002;
       c.cpu.WriteMemory(0x9000, 0x00);
     },
     [](TestCpu& t) { EXPECT_EQ(t.cpu.ReadMemory(0x9000), 0x01); },
     23},
    {"OutNAReachesThePort",
     {0xD3, 0x42},
     [](TestCpu& c) { R(c).af.w = 0x9900; },
     [](TestCpu& t) {
       ASSERT_EQ(t.ports.writes.size(), 1u);
       // The port is the operand byte alone, with A not joined in as a high byte (0x9942).
       EXPECT_EQ(t.ports.writes[0].port, 0x42);
       EXPECT_EQ(t.ports.writes[0].value, 0x99);
     },
     11},
    // The port is C alone; IN r,(C) sets S, Z and P/V from the value and keeps C.
    {"InRCUsesCOnly",
     {0xED, 0x50},
     [](TestCpu& c) {
       R(c).bc.w = 0x12A0, R(c).af.w = 0x00FF;
       c.ports.script = {0xAB};
     },
     [](TestCpu& t) {
       ASSERT_EQ(t.ports.reads.size(), 1u);
       EXPECT_EQ(t.ports.reads[0].port, 0xA0);
       EXPECT_EQ(t.cpu.regs.de.b.h, 0xAB);
       // 0xAB has five set bits, so its parity is odd and P/V is clear. Only C is left of the old
       // 0xFF.
       EXPECT_EQ(F(t), S | C);
     },
     12},
};
INSTANTIATE_TEST_SUITE_P(IndexAndPorts, Instruction, testing::ValuesIn(kIndexAndPorts),
                         [](const auto& info) { return std::string(info.param.name); });

// Every address computation wraps at 16 bits.
TEST(Wrap, OperandsStackAndWordsWrapAround) {
  // The three parts share one CPU and build on each other: each loads its code where the PC of the
  // part before ended, at 0x0001 and then 0x0004.
  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  t.Load(0xFFFF, {0x3E});  // LD A,n with n at 0x0000
  t.Load(0x0000, {0x5C});
  cpu.regs.pc = 0xFFFF;
  cpu.Step();
  EXPECT_EQ(cpu.regs.af.b.h, 0x5C);
  EXPECT_EQ(cpu.regs.pc, 0x0001);

  t.Load(0x0001, {0x22, 0xFF, 0xFF});  // LD (0xFFFF),HL
  cpu.regs.hl.w = 0xBEEF;
  cpu.Step();
  // The word is split across the top: low byte at 0xFFFF, high byte at 0x0000. It overwrites the
  // first instruction, which has already run.
  EXPECT_EQ(cpu.ReadMemory(0xFFFF), 0xEF);
  EXPECT_EQ(cpu.ReadMemory(0x0000), 0xBE);

  t.Load(0x0004, {0xC5});  // PUSH BC with SP = 0x0001
  cpu.regs.sp = 0x0001;
  cpu.regs.bc.w = 0x1234;
  cpu.Step();
  // The push steps SP from 0x0001 through 0x0000, which takes the high byte, to 0xFFFF, which
  // takes the low one.
  EXPECT_EQ(cpu.regs.sp, 0xFFFF);
  EXPECT_EQ(cpu.ReadMemory(0xFFFF), 0x34);
  EXPECT_EQ(cpu.ReadMemory(0x0000), 0x12);
}

}  // namespace
