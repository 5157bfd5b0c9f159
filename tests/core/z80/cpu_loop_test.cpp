// SPDX-License-Identifier: MIT
// The execution loop: reset state, the stopping rule, R, NMI, HALT, maskable interrupts and
// the invalid-sequence trap.
#include <gtest/gtest.h>

#include <vector>

#include "tests/core/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

class Loop : public testing::Test {
 protected:
  TestCpu t;
  Z80Cpu& cpu = t.cpu;  // after t: members are constructed in declaration order
};

TEST_F(Loop, ResetStateKeepsOnlyTheDataBusByte) {
  cpu.regs.af.w = 0x1234;
  cpu.regs.ix = 0x5678;
  cpu.regs.iff1 = cpu.regs.iff2 = 1;
  cpu.regs.im = 2;
  cpu.regs.r = 0x55;
  cpu.halted = 1;
  cpu.interruptRequest = 1;
  cpu.RaiseNmi();
  cpu.cycles = 999;
  cpu.dataBusByte = 0x12;
  cpu.Reset();
  EXPECT_EQ(cpu.regs.pc, 0x0000);
  EXPECT_EQ(cpu.regs.sp, 0xF000);
  EXPECT_EQ(cpu.regs.af.w, 0);
  EXPECT_EQ(cpu.regs.ix, 0);
  EXPECT_EQ(cpu.regs.r, 0);
  EXPECT_EQ(cpu.regs.iff1, 0);
  EXPECT_EQ(cpu.regs.iff2, 0);
  EXPECT_EQ(cpu.regs.im, 0);
  EXPECT_EQ(cpu.halted, 0);
  EXPECT_EQ(cpu.interruptRequest, 0);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
  EXPECT_EQ(cpu.GetCycleCounter(), 0u);
  EXPECT_EQ(cpu.dataBusByte, 0x12);
}

TEST(LoopWithoutMemory, ExecuteBeforeInitializeDoesNothing) {
  Z80Cpu cpu;
  cpu.Execute(100);
  cpu.Step();
  EXPECT_EQ(cpu.GetCycleCounter(), 0u);
  EXPECT_EQ(cpu.regs.pc, 0);
}

// Memory of NOPs (4 cycles each): where does a run stop?
struct StopCase {
  const char* name;
  uint32_t startCounter;
  uint32_t request;
  uint32_t wantInstructions;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppingRule : public testing::TestWithParam<StopCase> {};

TEST_P(StoppingRule, EndsAfterTheInstructionThatPassesTheLimit) {
  TestCpu t;
  for (uint32_t a = 0; a < 0x10000; ++a) t.cpu.WriteMemory(a, 0x00);
  t.cpu.cycles = GetParam().startCounter;
  t.cpu.Execute(GetParam().request);
  EXPECT_EQ(t.cpu.regs.pc, GetParam().wantInstructions);
  EXPECT_EQ(t.cpu.GetCycleCounter(), GetParam().startCounter + 4 * GetParam().wantInstructions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppingRule,
    testing::Values(StopCase{"ZeroRunsOne", 0, 0, 1}, StopCase{"TenRunsThree", 0, 10, 3},
                    StopCase{"ElevenRunsThree", 0, 11, 3}, StopCase{"TwelveRunsFour", 0, 12, 4},
                    // Near the top without the limit wrapping: the rule is unchanged.
                    StopCase{"NearTopNoWrap", 0xFFFFFFF0u, 10, 3},
                    // The limit wraps: one instruction.
                    StopCase{"LimitWraps", 0xFFFFFFF0u, 100, 1},
                    // The counter wraps during the run: stops at once.
                    StopCase{"CounterWraps", 0xFFFFFFFEu, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loop, ZeroCycleTrapsDoNotEndARun) {
  t.Load(0, {0xDD, 0x00, 0xED, 0x00, 0x00});  // two invalid sequences, then NOP
  cpu.Execute(0);
  EXPECT_EQ(t.traps.size(), 2u);
  EXPECT_EQ(cpu.regs.pc, 5);
  EXPECT_EQ(cpu.GetCycleCounter(), 4u);
  EXPECT_EQ(cpu.regs.r, 3);
}

TEST_F(Loop, RCountsOncePerInstructionInEightBits) {
  // NOP, LD B,(IX+0), RLC B, LDIR (BC = 2), NOP.
  t.Load(0, {0x00, 0xDD, 0x46, 0x00, 0xCB, 0x00, 0xED, 0xB0, 0x00});
  cpu.regs.bc.w = 2;
  cpu.regs.de.w = 0x8000;
  cpu.regs.r = 0xFE;
  cpu.Step();
  EXPECT_EQ(cpu.regs.r, 0xFF);
  cpu.Step();  // prefixed: one increment, and 0xFF wraps to 0x00 (bit 7 not kept)
  EXPECT_EQ(cpu.regs.r, 0x00);
  cpu.Step();
  EXPECT_EQ(cpu.regs.r, 0x01);
  cpu.Step();  // each step of a repeating block instruction is a pass
  EXPECT_EQ(cpu.regs.bc.w, 1);
  EXPECT_EQ(cpu.regs.r, 0x02);
  cpu.Step();
  EXPECT_EQ(cpu.regs.bc.w, 0);
  EXPECT_EQ(cpu.regs.r, 0x03);
}

TEST_F(Loop, HaltRepeatsUntilAnNmi) {
  t.Load(0x1234, {0x76});
  t.Load(0x0066, {0x00});
  cpu.regs.pc = 0x1234;
  cpu.regs.sp = 0x8000;
  cpu.regs.iff1 = 1;
  for (int k = 1; k <= 3; ++k) {
    cpu.Step();
    EXPECT_EQ(cpu.regs.pc, 0x1234);
    EXPECT_EQ(cpu.halted, 1);
    EXPECT_EQ(cpu.GetCycleCounter(), 4u * k);
    EXPECT_EQ(cpu.regs.r, k);
  }
  cpu.RaiseNmi();
  cpu.Step();  // the HALT once more, then the NMI at the boundary, at no cost
  EXPECT_EQ(cpu.GetCycleCounter(), 16u);
  EXPECT_EQ(cpu.halted, 0);
  EXPECT_EQ(cpu.regs.pc, 0x0066);
  EXPECT_EQ(cpu.regs.sp, 0x7FFE);
  EXPECT_EQ(cpu.ReadMemory(0x7FFE), 0x35);  // return address: the instruction after HALT
  EXPECT_EQ(cpu.ReadMemory(0x7FFF), 0x12);
  EXPECT_EQ(cpu.regs.iff1, 0);
  EXPECT_EQ(cpu.regs.iff2, 1);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

TEST_F(Loop, NmiIsTakenWithInterruptsDisabledAndRetnKeepsThemOff) {
  t.Load(0x0000, {0x00});
  t.Load(0x0066, {0xED, 0x45});  // RETN
  cpu.regs.iff1 = 0;
  cpu.regs.iff2 = 1;
  cpu.RaiseNmi();
  cpu.RaiseNmi();  // two requests before one boundary: one NMI
  cpu.Step();
  EXPECT_EQ(cpu.regs.pc, 0x0066);
  EXPECT_EQ(cpu.regs.iff2, 0);
  cpu.Step();  // RETN: back after the NOP, IFF1 = IFF2 = 0; no second NMI
  EXPECT_EQ(cpu.regs.pc, 0x0001);
  EXPECT_EQ(cpu.regs.sp, 0xF000);
  EXPECT_EQ(cpu.regs.iff1, 0);
}

// The maskable interrupt, which no device of the console raises.
struct InterruptCase {
  const char* name;
  uint8_t mode;
  uint8_t busByte;
  uint16_t wantPc;
  uint32_t wantCycles;  // the NOP, plus the bus instruction in mode 0
  uint8_t wantBusAfter;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.name;
}

class MaskableInterrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(MaskableInterrupt, PushesTheNextInstructionAndVectors) {
  const InterruptCase& p = GetParam();
  TestCpu t;
  t.Load(0x0100, {0x00});
  t.Load(0x3F20, {0x34, 0x12});  // IM 2 vector table entry
  t.cpu.regs.pc = 0x0100;
  t.cpu.regs.i = 0x3F;
  t.cpu.regs.im = p.mode;
  t.cpu.regs.iff1 = t.cpu.regs.iff2 = 1;
  t.cpu.dataBusByte = p.busByte;
  t.cpu.interruptRequest = 1;
  t.cpu.Step();
  EXPECT_EQ(t.cpu.regs.pc, p.wantPc);
  EXPECT_EQ(t.cpu.regs.sp, 0xEFFE);
  EXPECT_EQ(t.cpu.ReadMemory(0xEFFE), 0x01);
  EXPECT_EQ(t.cpu.ReadMemory(0xEFFF), 0x01);
  EXPECT_EQ(t.cpu.regs.iff1, 0);
  EXPECT_EQ(t.cpu.regs.iff2, 0);
  EXPECT_EQ(t.cpu.interruptRequest, 0);
  EXPECT_EQ(t.cpu.GetCycleCounter(), p.wantCycles);
  EXPECT_EQ(t.cpu.dataBusByte, p.wantBusAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MaskableInterrupt,
    testing::Values(InterruptCase{"Mode0RunsTheBusByte", 0, 0xEF, 0x0028, 4 + 11, 0xEF},
                    InterruptCase{"Mode1", 1, 0xFF, 0x0038, 4, 0xFF},
                    InterruptCase{"Mode2ReadsTheVectorTable", 2, 0x20, 0x1234, 4, 0xFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loop, MaskableInterruptWaitsForIff1AndYieldsToNmi) {
  for (uint32_t a = 0; a < 0x100; ++a) cpu.WriteMemory(a, 0x00);
  cpu.regs.im = 1;
  cpu.interruptRequest = 1;
  cpu.Step();
  EXPECT_EQ(cpu.regs.pc, 1);  // IFF1 clear: not taken
  EXPECT_EQ(cpu.interruptRequest, 1);
  cpu.regs.iff1 = 1;
  cpu.RaiseNmi();
  cpu.Step();
  EXPECT_EQ(cpu.regs.pc, 0x0066);  // the NMI first; it clears IFF1, so the request waits
  EXPECT_EQ(cpu.interruptRequest, 1);
}

TEST_F(Loop, MaskableInterruptEndsAHalt) {
  t.Load(0x0200, {0x76});
  cpu.regs.pc = 0x0200;
  cpu.regs.im = 1;
  cpu.regs.iff1 = 1;
  cpu.Step();
  EXPECT_EQ(cpu.halted, 1);
  cpu.interruptRequest = 1;
  cpu.Step();
  EXPECT_EQ(cpu.halted, 0);
  EXPECT_EQ(cpu.regs.pc, 0x0038);
  EXPECT_EQ(cpu.ReadMemory(0xEFFE), 0x01);
  EXPECT_EQ(cpu.ReadMemory(0xEFFF), 0x02);
}

// Invalid sequences: where the trap reports, what it counts, where execution goes on.
struct TrapCase {
  const char* name;
  std::vector<uint8_t> code;  // at 0x4000
  uint32_t wantLength;
  uint8_t wantByte;
  uint32_t wantCycles;
};

void PrintTo(const TrapCase& c, std::ostream* os) {
  *os << c.name;
}

class Trap : public testing::TestWithParam<TrapCase> {};

TEST_P(Trap, ReportsFirstAddressLastByteAndLength) {
  const TrapCase& p = GetParam();
  TestCpu t;
  t.Load(0x4000, p.code);
  t.cpu.regs.pc = 0x4000;
  t.cpu.regs.ix = t.cpu.regs.iy = 0x2222;
  const Z80Registers before = t.cpu.regs;
  t.cpu.Step();
  ASSERT_EQ(t.traps.size(), 1u);
  EXPECT_EQ(t.traps[0].address, 0x4000u);
  EXPECT_EQ(t.traps[0].opcode, p.wantByte);
  EXPECT_EQ(t.traps[0].length, p.wantLength);
  EXPECT_EQ(t.cpu.regs.pc, 0x4000 + p.wantLength);
  EXPECT_EQ(t.cpu.GetCycleCounter(), p.wantCycles);
  EXPECT_EQ(t.cpu.regs.ix, before.ix);
  EXPECT_EQ(t.cpu.regs.iy, before.iy);
  EXPECT_EQ(t.cpu.regs.af.w, before.af.w);
  EXPECT_EQ(t.cpu.regs.hl.w, before.hl.w);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Trap,
    testing::Values(
        TrapCase{"Ed70CountsTwelve", {0xED, 0x70}, 2, 0x70, 12},
        TrapCase{"Ed4C", {0xED, 0x4C}, 2, 0x4C, 0}, TrapCase{"Ed54", {0xED, 0x54}, 2, 0x54, 0},
        TrapCase{"Ed71", {0xED, 0x71}, 2, 0x71, 0}, TrapCase{"Ed00", {0xED, 0x00}, 2, 0x00, 0},
        TrapCase{"EdFF", {0xED, 0xFF}, 2, 0xFF, 0},
        TrapCase{"Dd24IncIxh", {0xDD, 0x24}, 2, 0x24, 0},
        TrapCase{"Fd7CLdAIyh", {0xFD, 0x7C}, 2, 0x7C, 0},
        TrapCase{"DdDd", {0xDD, 0xDD}, 2, 0xDD, 0}, TrapCase{"DdEd", {0xDD, 0xED}, 2, 0xED, 0},
        TrapCase{"Dd76CountsNineteen", {0xDD, 0x76}, 2, 0x76, 19},
        TrapCase{"Fd76CountsNineteen", {0xFD, 0x76}, 2, 0x76, 19},
        TrapCase{"DdCb0500", {0xDD, 0xCB, 0x05, 0x00}, 4, 0x00, 0},
        TrapCase{"DdCb0207", {0xDD, 0xCB, 0x02, 0x07}, 4, 0x07, 0},
        TrapCase{"FdCbBitRangeCountsTwenty", {0xFD, 0xCB, 0x10, 0x40}, 4, 0x40, 20},
        TrapCase{"FdCb7FCountsTwenty", {0xFD, 0xCB, 0x10, 0x7F}, 4, 0x7F, 20},
        TrapCase{"FdCbFF", {0xFD, 0xCB, 0x10, 0xFF}, 4, 0xFF, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loop, OperandBytesAfterATrapRunAsTheNextInstruction) {
  t.Load(0, {0xDD, 0x3E, 0x05});  // DD 3E traps; 05 is DEC B
  cpu.regs.bc.b.h = 0x10;
  cpu.Step();
  EXPECT_EQ(cpu.regs.pc, 2);
  EXPECT_EQ(cpu.regs.af.b.h, 0);  // LD A,n did not happen
  cpu.Step();
  EXPECT_EQ(cpu.regs.bc.b.h, 0x0F);
  EXPECT_EQ(t.traps.size(), 1u);
}

TEST_F(Loop, TrapAddressWrapsAndReportingCanBeTurnedOff) {
  t.Load(0xFFFF, {0xED});
  t.Load(0x0000, {0x70});
  cpu.regs.pc = 0xFFFF;
  cpu.Step();
  ASSERT_EQ(t.traps.size(), 1u);
  EXPECT_EQ(t.traps[0].address, 0xFFFFu);
  EXPECT_EQ(t.traps[0].opcode, 0x70u);
  EXPECT_EQ(cpu.regs.pc, 1);

  EXPECT_EQ(cpu.SetTrapCallback(nullptr, nullptr), 1);
  t.Load(0x0001, {0xED, 0x70});
  cpu.Step();
  EXPECT_EQ(t.traps.size(), 1u);
  EXPECT_EQ(cpu.regs.pc, 3);
  EXPECT_EQ(cpu.GetCycleCounter(), 24u);
}

// A callback may reset the CPU (the application offers that): the counter then lies below
// the run's start, which ends the run after this instruction.
TEST_F(Loop, TrapCallbackThatResetsTheCpuEndsTheRun) {
  for (uint32_t a = 0; a < 0x100; ++a) cpu.WriteMemory(a, 0x00);
  t.Load(0x0010, {0xED, 0x00});
  cpu.SetTrapCallback(
      [](uint32_t, uint32_t, uint32_t, void* context) {
        static_cast<Z80Cpu*>(context)->Reset();
        return 0;
      },
      &cpu);
  cpu.regs.pc = 0x0008;
  cpu.cycles = 1000;
  cpu.Execute(10000);
  EXPECT_EQ(cpu.regs.pc, 0x0000);
  EXPECT_EQ(cpu.GetCycleCounter(), 0u);
  EXPECT_EQ(cpu.regs.r, 1);
}

TEST_F(Loop, ValidIndexCbFormIsNotATrap) {
  t.Load(0, {0xDD, 0xCB, 0x02, 0x46});  // BIT 0,(IX+2)
  cpu.Step();
  EXPECT_TRUE(t.traps.empty());
  EXPECT_EQ(cpu.GetCycleCounter(), 20u);
}

}  // namespace

// An interrupt that a device, a memory handler or EI makes ready in the middle of a long run
// is taken at the end of that instruction, wherever the run stands.
enum class Source { kPortWrite, kPortRead, kMemoryRead, kEnable, kEnableAfterLongWait, kRetn };

struct RaiseCase {
  const char* name;
  Source source;
  std::vector<uint8_t> program;  // at 0x0100
  uint16_t wantReturn;           // the return address the interrupt pushed
  uint16_t wantHandler;          // 0x0066 for the NMI, 0x0038 for a mode-1 request
};

void PrintTo(const RaiseCase& c, std::ostream* os) {
  *os << c.name;
}

class Raiser : public PortDevice, public MemoryHandler {
 public:
  Raiser(Z80Cpu& cpu, Source source) : cpu(cpu), source(source) {}
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override {
    if (source == Source::kPortRead) cpu.interruptRequest = 1;
    return 0;
  }
  void WritePort(int, uint8_t) override {
    if (source == Source::kPortWrite) cpu.RaiseNmi();
  }
  void Reset() override {}
  uint8_t ReadMemory(uint16_t) override {
    cpu.RaiseNmi();
    return 0;
  }
  void WriteMemory(uint16_t, uint8_t) override {}

 private:
  Z80Cpu& cpu;
  Source source;
};

class RaisedMidRun : public testing::TestWithParam<RaiseCase> {};

TEST_P(RaisedMidRun, IsTakenAfterTheInstructionThatRaisedIt) {
  const RaiseCase& c = GetParam();
  Z80Cpu cpu;
  cpu.Initialize();
  Raiser raiser(cpu, c.source);
  cpu.RegisterInputPorts(0, 128, &raiser);
  cpu.RegisterOutputPorts(0, 128, &raiser);
  cpu.SetMemoryHandler(&raiser);
  cpu.MapPage(0x4000 >> Z80Cpu::kPageShift, nullptr, nullptr);
  for (uint32_t a = 0; a < 0x4000; ++a) cpu.WriteMemory(a, 0x00);
  for (size_t k = 0; k < c.program.size(); ++k) {
    cpu.WriteMemory(0x0100 + k, c.program[k]);
  }
  cpu.WriteMemory(0x0038, 0x76);  // HALT in both handlers
  cpu.WriteMemory(0x0066, 0x76);
  cpu.regs.pc = 0x0100;
  cpu.regs.sp = 0x8000;
  cpu.regs.im = 1;
  cpu.regs.iff1 = cpu.regs.iff2 = c.source == Source::kPortRead ? 1 : 0;
  if (c.source == Source::kEnable || c.source == Source::kEnableAfterLongWait ||
      c.source == Source::kRetn) {
    cpu.interruptRequest = 1;
  }
  if (c.source == Source::kRetn) {
    // As in an NMI handler entered with interrupts on: IFF2 set, 0x0200 to return to.
    cpu.regs.iff2 = 1;
    cpu.regs.sp = 0x7FFE;
    cpu.WriteMemory(0x7FFE, 0x00);
    cpu.WriteMemory(0x7FFF, 0x02);
  }
  cpu.Execute(100'000);
  EXPECT_EQ(cpu.regs.pc, c.wantHandler);
  EXPECT_EQ(cpu.halted, 1);
  EXPECT_EQ(cpu.regs.sp, 0x7FFE);
  EXPECT_EQ(cpu.ReadMemory(0x7FFE) | cpu.ReadMemory(0x7FFF) << 8, c.wantReturn);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RaisedMidRun,
    testing::Values(
        // Some NOPs first, so that the raise falls inside the run, not at its start.
        RaiseCase{
            "NmiFromAPortWrite", Source::kPortWrite, {0, 0, 0, 0xD3, 0x10, 0, 0}, 0x0105, 0x0066},
        RaiseCase{
            "RequestFromAPortRead", Source::kPortRead, {0, 0, 0xDB, 0x10, 0, 0}, 0x0104, 0x0038},
        RaiseCase{"NmiFromTheMemoryHandler",
                  Source::kMemoryRead,
                  {0, 0x3A, 0x00, 0x40, 0, 0},  // LD A,(4000h)
                  0x0104,
                  0x0066},
        RaiseCase{"RequestWaitingForEi", Source::kEnable, {0, 0, 0xFB, 0, 0}, 0x0103, 0x0038},
        // DJNZ $ twice over (more than 6,000 cycles) with the request waiting, then EI.
        RaiseCase{"RequestWaitingLongForEi",
                  Source::kEnableAfterLongWait,
                  {0x06, 0x00, 0x10, 0xFE, 0x10, 0xFE, 0xFB, 0, 0},
                  0x0107,
                  0x0038},
        // RETN sets IFF1 from IFF2: the request is taken at the address it returns to.
        RaiseCase{"RequestWaitingForRetn", Source::kRetn, {0, 0xED, 0x45}, 0x0200, 0x0038}),
    [](const auto& info) { return std::string(info.param.name); });

// Long runs count every cycle and every pass in R, NOPs one by one and HALT in batches.
TEST_F(Loop, LongRunsCountEveryCycleAndEveryPass) {
  struct Case {
    const char* name;
    uint8_t fill;
    uint32_t request;
  };
  for (const Case& c : {Case{"Nops", 0x00, 1'000'000}, Case{"Halt", 0x76, 1'000'000},
                        Case{"NopsNotAMultiple", 0x00, 777'777}}) {
    SCOPED_TRACE(c.name);
    for (uint32_t a = 0; a < 0x10000; ++a) cpu.WriteMemory(a, c.fill);
    cpu.Reset();
    cpu.regs.r = 0x35;
    cpu.Execute(c.request);
    const uint32_t passes = c.request / 4 + 1;  // the pass that goes past the limit ends it
    EXPECT_EQ(cpu.GetCycleCounter(), 4 * passes);
    EXPECT_EQ(cpu.regs.r, static_cast<uint8_t>(0x35 + passes));
    EXPECT_EQ(cpu.regs.pc, c.fill == 0x00 ? (passes & 0xFFFF) : 0);
  }
}
