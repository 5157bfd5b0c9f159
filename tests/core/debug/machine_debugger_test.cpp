// SPDX-License-Identifier: MIT
// Breakpoints and steps through the session, on a boot ROM of hand-assembled code whose every
// instruction makes one kind of access (the listing beside kProgram).
#include "core/debug/machine_debugger.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/session/emulation_session.h"

namespace {

// clang-format off
const std::vector<uint8_t> kProgram = [] {
  std::vector<uint8_t> rom(0x2000, 0x00);
  // Entries carry explicit addresses because the tests name instructions by address:
  // RunToAddress(0x001C) must land on the LDIR. Changing an instruction's length shifts what
  // follows it, so jump targets and expected addresses have to change too.
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> code = {
      {0x0000, {0xF3}},                  // DI
      {0x0001, {0x31, 0x00, 0x74}},      // LD SP,$7400
      {0x0004, {0x21, 0x10, 0x70}},      // LD HL,$7010
      {0x0007, {0x3E, 0x05}},            // LD A,$05
      {0x0009, {0x77}},                  // LD (HL),A        write $7010
      {0x000A, {0x7E}},                  // LD A,(HL)        read $7010
      {0x000B, {0xCD, 0x40, 0x00}},      // CALL $0040
      {0x000E, {0xFF}},                  // RST $38
      {0x000F, {0xD3, 0x42}},            // OUT ($42),A
      {0x0011, {0xDB, 0x43}},            // IN A,($43)
      {0x0013, {0x21, 0x00, 0x70}},      // LD HL,$7000
      {0x0016, {0x11, 0x00, 0x71}},      // LD DE,$7100
      {0x0019, {0x01, 0x10, 0x00}},      // LD BC,$0010
      {0x001C, {0xED, 0xB0}},            // LDIR             writes $7100-$710F
      {0x001E, {0x3E, 0x00}},            // LD A,$00
      {0x0020, {0xD3, 0xBF}},            // OUT ($BF),A
      {0x0022, {0x3E, 0x47}},            // LD A,$47
      {0x0024, {0xD3, 0xBF}},            // OUT ($BF),A      VRAM address $0700
      {0x0026, {0x3E, 0xAA}},            // LD A,$AA
      {0x0028, {0xD3, 0xBE}},            // OUT ($BE),A      VRAM $0700 = $AA
      {0x002A, {0x3E, 0x0E}},            // LD A,$0E
      {0x002C, {0xD3, 0xBF}},            // OUT ($BF),A
      {0x002E, {0x3E, 0x87}},            // LD A,$87
      {0x0030, {0xD3, 0xBF}},            // OUT ($BF),A      R7 = $0E
      {0x0032, {0xED, 0x00}},            // invalid
      {0x0034, {0xC3, 0x50, 0x00}},      // JP $0050
      {0x0038, {0xC9}},                  // RET
      {0x0040, {0x00, 0xC9}},            // NOP, RET
      {0x0050, {0x3E, 0xC0}},            // LD A,$C0
      {0x0052, {0xD3, 0xBF}},            // OUT ($BF),A
      {0x0054, {0x3E, 0x81}},            // LD A,$81
      {0x0056, {0xD3, 0xBF}},            // OUT ($BF),A      R1: the picture on
      {0x0058, {0xD3, 0xBE}},            // OUT ($BE),A      back to back: lost in the picture
      {0x005A, {0xD3, 0xBE}},            // OUT ($BE),A
      {0x005C, {0x18, 0xFA}},            // JR $0058
  };
  // Indexing does not check the range, so an entry has to end below $2000. The highest byte
  // written here is $FA at $005D.
  for (const auto& [address, bytes] : code) {
    for (size_t i = 0; i < bytes.size(); ++i) rom[address + i] = bytes[i];
  }
  return rom;
}();
// clang-format on

class DebuggerTest : public ::testing::Test {
 protected:
  // The ROM must be loaded before the reset, so that the CPU starts on the program at $0000. A
  // fatal failure here makes gtest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(session.Initialize());
    ASSERT_NE(session.Machine().LoadBiosData(kProgram.data(), uint32_t(kProgram.size())), 0u);
    session.Reset();
  }
  MachineDebugger& Debugger() { return session.Debugger(); }
  const Z80Registers& Regs() { return session.Machine().GetCpu().regs; }
  // Runs frames until a stop; the reason of the last run.
  StopReason RunToStop(int frames = 3) {
    StopReason reason = StopReason::FrameEnded;
    // The first debugger stop ends the loop and leaves the machine where it stands. Without one
    // the loop gives up after `frames` frames, so a breakpoint that is never hit fails the test
    // and does not hang it.
    for (int i = 0; i < frames && !IsDebuggerStop(reason); ++i) reason = session.RunFrame();
    return reason;
  }
  // Stops at a breakpoint at `address`, then removes it.
  void RunToAddress(uint16_t address) {
    const int id = Debugger().Add({BreakpointKind::Instruction, address, address});
    ASSERT_EQ(RunToStop(), StopReason::Breakpoint);
    // An instruction breakpoint stops before the instruction runs, so a step started now executes
    // the one at `address` itself.
    ASSERT_EQ(Regs().pc, address);
    Debugger().Remove(id);
  }

  EmulationSession session{nullptr};
};

// A breakpoint and what its first stop has to report. `instruction` and `pc` are separate because
// a breakpoint on an access stops after the access: the write at $0009 leaves the machine at
// $000A. For an instruction breakpoint the two are equal.
struct KindCase {
  const char* name;
  Breakpoint breakpoint;
  StopReason reason;
  uint16_t instruction;  // the instruction that stopped it
  uint16_t pc;           // where the machine stands
  // A memory or VRAM address, a port, or the number of a VDP register. Instruction and
  // InvalidInstruction give the address of the instruction itself, with a value of 0 and of its
  // first byte, $ED.
  uint16_t address;      // of the access
  uint8_t value;
};

class BreakpointKindTest : public DebuggerTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BreakpointKindTest, StopsAtTheInstructionWithItsReason) {
  const KindCase& c = GetParam();
  const int id = Debugger().Add(c.breakpoint);
  ASSERT_EQ(RunToStop(), c.reason);
  const DebugStop& stop = Debugger().GetStop();
  EXPECT_EQ(stop.breakpointId, id);
  EXPECT_EQ(stop.instruction, c.instruction);
  EXPECT_EQ(stop.pc, c.pc);
  EXPECT_EQ(Regs().pc, c.pc);
  EXPECT_EQ(stop.address, c.address);
  EXPECT_EQ(stop.value, c.value);
  EXPECT_FALSE(Debugger().DescribeStop().empty());
}

using K = BreakpointKind;
using R = StopReason;
// CALL at $000B pushes $000E high byte first, $00 to $73FF and then $0E to $73FE; both lie in the
// range, and the stop reports the second. LDIR keeps pc at $001C until its last byte, so the stop
// at $7105, its sixth write, still stands on it. $00 then $47 on port $BF gives VRAM address
// $0700, as the low six bits of $47 are the high byte. $0E then $87 puts $0E in register 7.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BreakpointKindTest,
    ::testing::Values(
        KindCase{
            "Instruction", {K::Instruction, 0x0013, 0x0013}, R::Breakpoint, 0x13, 0x13, 0x13, 0},
        KindCase{"InstructionRange",
                 {K::Instruction, 0x0020, 0x0030},
                 R::Breakpoint,
                 0x20,
                 0x20,
                 0x20,
                 0},
        KindCase{"MemoryWrite",
                 {K::MemoryWrite, 0x7010, 0x7010},
                 R::MemoryWrite,
                 0x09,
                 0x0A,
                 0x7010,
                 0x05},
        KindCase{"MemoryWriteOfValue",
                 {K::MemoryWrite, 0x7000, 0x7FFF, -1, 0x05},
                 R::MemoryWrite,
                 0x09,
                 0x0A,
                 0x7010,
                 0x05},
        KindCase{"MemoryWriteInABlock",
                 {K::MemoryWrite, 0x7105, 0x7105},
                 R::MemoryWrite,
                 0x1C,
                 0x1C,
                 0x7105,
                 0xFF},
        KindCase{
            "MemoryRead", {K::MemoryRead, 0x7010, 0x7010}, R::MemoryRead, 0x0A, 0x0B, 0x7010, 0x05},
        KindCase{"CallPushes",
                 {K::MemoryWrite, 0x73FE, 0x73FF},
                 R::MemoryWrite,
                 0x0B,
                 0x40,
                 0x73FE,
                 0x0E},
        KindCase{"PortWrite", {K::PortWrite, 0x42, 0x42}, R::PortWrite, 0x0F, 0x11, 0x42, 0x05},
        KindCase{"PortRead", {K::PortRead, 0x40, 0x4F}, R::PortRead, 0x11, 0x13, 0x43, 0xFF},
        KindCase{
            "VramWrite", {K::VramWrite, 0x0700, 0x07FF}, R::VramWrite, 0x28, 0x2A, 0x0700, 0xAA},
        KindCase{
            "VdpRegister", {K::VdpRegisterWrite, 7, 7}, R::VdpRegisterWrite, 0x30, 0x32, 7, 0x0E},
        KindCase{"InvalidInstruction",
                 {K::InvalidInstruction},
                 R::InvalidInstruction,
                 0x32,
                 0x34,
                 0x32,
                 0xED}),
    [](const auto& info) { return std::string(info.param.name); });

// The block copies $FF (the RAM after a reset), never $42.
TEST_F(DebuggerTest, ValueConditionPassesOtherBytes) {
  // The sixteen bytes LDIR writes all fall in $7100-$71FF, so the value alone keeps the run from
  // stopping.
  Debugger().Add({BreakpointKind::MemoryWrite, 0x7100, 0x71FF, -1, 0x42});
  EXPECT_EQ(RunToStop(1), StopReason::FrameEnded);
}

TEST_F(DebuggerTest, LostVramAccessStopsAfterTheAccess) {
  Debugger().Add({BreakpointKind::LostVramAccess});
  ASSERT_EQ(RunToStop(), StopReason::LostVramAccess);
  const DebugStop& stop = Debugger().GetStop();
  // Which of the two OUTs is lost depends on their timing against the picture, so either is
  // accepted.
  EXPECT_TRUE(stop.instruction == 0x58 || stop.instruction == 0x5A) << stop.instruction;
  EXPECT_EQ(Regs().pc, stop.instruction + 2);
  EXPECT_GT(session.Machine().GetVideoProcessor().GetLostAccesses().count, 0u);
}

TEST_F(DebuggerTest, ResumingAtABreakpointGoesOnAndStopsThereAgainNextTime) {
  // $0058 runs once a loop pass.
  Debugger().Add({BreakpointKind::Instruction, 0x0058, 0x0058});
  ASSERT_EQ(RunToStop(), StopReason::Breakpoint);
  // The pc cannot show that the machine moved, since both stops are at $0058. The cycle counter
  // can: a resumed run has to pass OUT, OUT and JR before it meets the breakpoint again.
  const uint32_t first = session.Machine().GetCpu().GetCycleCounter();
  ASSERT_EQ(session.RunFrame(), StopReason::Breakpoint);
  EXPECT_EQ(Regs().pc, 0x0058);
  EXPECT_GT(session.Machine().GetCpu().GetCycleCounter(), first);
}

TEST_F(DebuggerTest, DisabledAndRemovedBreakpointsDoNotStop) {
  const int id = Debugger().Add({BreakpointKind::Instruction, 0x0013, 0x0013});
  Debugger().SetEnabled(id, false);
  EXPECT_EQ(RunToStop(1), StopReason::FrameEnded);
  // The program passes $0013 once and ends in the loop at $0058, so only a fresh start brings it
  // there again. Remove still finds the id below: breakpoints survive a reset.
  session.Reset();
  // Enabled again first, so that the quiet run at the end is due to the removal and not to the
  // disabled state.
  Debugger().SetEnabled(id, true);
  EXPECT_TRUE(Debugger().Remove(id));
  EXPECT_FALSE(Debugger().Remove(id));
  EXPECT_EQ(RunToStop(1), StopReason::FrameEnded);
}

// `step` is a pointer to a member, which lets one test body serve both StepInto and StepOver.
struct StepCase {
  const char* name;
  uint16_t from;
  void (MachineDebugger::*step)();
  uint16_t to;
};

class StepTest : public DebuggerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, EndsWhereTheStepSays) {
  const StepCase& c = GetParam();
  RunToAddress(c.from);
  const uint16_t sp = Regs().sp;
  (Debugger().*c.step)();
  ASSERT_EQ(session.RunFrame(), StopReason::StepEnded);
  EXPECT_EQ(Regs().pc, c.to);
  EXPECT_EQ(Debugger().GetStop().pc, c.to);
  // StepInto may change SP: from $0001 it runs LD SP,$7400, and entering the CALL at $000B takes
  // SP from $7400 to $73FE. A step over has to leave the stack level.
  if (c.step != &MachineDebugger::StepInto) {
    EXPECT_EQ(Regs().sp, sp);
  }
  EXPECT_FALSE(Debugger().IsStepping());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(StepCase{"Single", 0x0001, &MachineDebugger::StepInto, 0x0004},
                      StepCase{"IntoCall", 0x000B, &MachineDebugger::StepInto, 0x0040},
                      StepCase{"OverCall", 0x000B, &MachineDebugger::StepOver, 0x000E},
                      StepCase{"OverRst", 0x000E, &MachineDebugger::StepOver, 0x000F},
                      StepCase{"OverLdir", 0x001C, &MachineDebugger::StepOver, 0x001E},
                      StepCase{"OverPlain", 0x0013, &MachineDebugger::StepOver, 0x0016}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DebuggerTest, StepOverLdirRunsItWhole) {
  RunToAddress(0x001C);
  Debugger().StepOver();
  ASSERT_EQ(session.RunFrame(), StopReason::StepEnded);
  // BC counts down from $0010 and DE up from $7100, so 0 and $7110 show sixteen passes. The pc
  // would be the same if the LDIR had been skipped.
  EXPECT_EQ(Regs().bc.w, 0);
  EXPECT_EQ(Regs().de.w, 0x7110);
}

TEST_F(DebuggerTest, StepOutReturnsToTheCaller) {
  RunToAddress(0x0040);
  // With the return address on the stack, the step runs the NOP and the RET. It ends at $000E,
  // just after the three-byte CALL, with SP back at $7400.
  Debugger().StepOut();
  ASSERT_EQ(session.RunFrame(), StopReason::StepEnded);
  EXPECT_EQ(Regs().pc, 0x000E);
  EXPECT_EQ(Regs().sp, 0x7400);
}

TEST_F(DebuggerTest, RunToAndABreakpointOnTheWay) {
  Debugger().RunTo(0x0028);
  // Reaching the target of RunTo counts as a finished step, not as a breakpoint.
  ASSERT_EQ(RunToStop(), StopReason::StepEnded);
  EXPECT_EQ(Regs().pc, 0x0028);
  session.Reset();
  Debugger().Add({BreakpointKind::Instruction, 0x0013, 0x0013});
  Debugger().RunTo(0x0028);
  ASSERT_EQ(RunToStop(), StopReason::Breakpoint);
  EXPECT_EQ(Regs().pc, 0x0013);
  // RunTo is not called again: its target at $0028 has to outlive the stop at $0013.
  ASSERT_EQ(RunToStop(), StopReason::StepEnded);
  EXPECT_EQ(Regs().pc, 0x0028);
}

TEST_F(DebuggerTest, AStoppedMachineSavesAndLoadsItsState) {
  Debugger().Add({BreakpointKind::MemoryWrite, 0x7010, 0x7010});
  ASSERT_EQ(RunToStop(), StopReason::MemoryWrite);
  const std::vector<uint8_t> state = session.SaveState();
  ASSERT_FALSE(state.empty());
  Debugger().ClearBreakpoints();
  // Takes the machine away from $000A, so that the load has something to restore. The breakpoints
  // are cleared first and set anew after the load.
  session.RunFrame();
  ASSERT_TRUE(session.LoadState(state.data(), state.size()));
  EXPECT_EQ(Regs().pc, 0x000A);
  // It goes on from there as from the stop.
  Debugger().Add({BreakpointKind::MemoryRead, 0x7010, 0x7010});
  ASSERT_EQ(RunToStop(), StopReason::MemoryRead);
  EXPECT_EQ(Debugger().GetStop().instruction, 0x000A);
}

TEST_F(DebuggerTest, NothingSetLeavesTheRunAlone) {
  const int id = Debugger().Add({BreakpointKind::PortWrite, 0x00, 0xFF});
  Debugger().Remove(id);
  EXPECT_EQ(RunToStop(2), StopReason::FrameEnded);
  EXPECT_FALSE(Debugger().IsStopped());
}

// A MegaCart of four banks: the fixed bank (the last) selects bank 1 and jumps into the
// window, where every bank holds NOPs up to a JR $ at $C010.
TEST(DebuggerBankTest, InstructionBreakpointHoldsForItsBank) {
  std::vector<uint8_t> image(4 * 0x4000, 0x00);
  for (int bank = 0; bank < 4; ++bank) {
    // $18 $FE is a JR with displacement -2, back to its own first byte, so a run that meets no
    // breakpoint waits there until the frame ends.
    image[bank * 0x4000 + 0x10] = 0x18;
    image[bank * 0x4000 + 0x11] = 0xFE;
  }
  // After the first two bytes come LD A,($FFC1), whose read selects bank 1, and JP $C000. The boot
  // ROM's JP $8002 enters just past those two bytes.
  const std::vector<uint8_t> fixed = {0x55, 0xAA, 0x3A, 0xC1, 0xFF, 0xC3, 0x00, 0xC0};
  std::copy(fixed.begin(), fixed.end(), image.begin() + 3 * 0x4000);
  std::vector<uint8_t> bios(0x2000, 0x00);
  bios[0] = 0xC3;
  bios[1] = 0x02;
  bios[2] = 0x80;
  // Bank 2 is never selected, so its breakpoint stays quiet although $C005 is executed. Bank 1 is
  // the one in the window, and -1 matches whatever bank is there.
  for (const int bank : {2, 1, -1}) {
    EmulationSession session(nullptr);
    ASSERT_TRUE(session.Initialize());
    ASSERT_NE(session.Machine().LoadBiosData(bios.data(), uint32_t(bios.size())), 0u);
    ASSERT_TRUE(session.LoadCartridgeData(image.data(), uint32_t(image.size())));
    session.Reset();
    session.Debugger().Add({BreakpointKind::Instruction, 0xC005, 0xC005, bank});
    const StopReason reason = session.RunFrame();
    if (bank == 2) {
      EXPECT_EQ(reason, StopReason::FrameEnded);
    } else {
      EXPECT_EQ(reason, StopReason::Breakpoint) << bank;
      EXPECT_EQ(session.Machine().GetCpu().regs.pc, 0xC005);
    }
  }
}

}  // namespace

namespace {

struct AddressTrace : InstructionTracer {
  std::vector<uint16_t> addresses;
  void BeforeInstruction(uint16_t address) override { addresses.push_back(address); }
};

// Every instruction from the reset on, the boot ROM's included, and each once: the stop
// before one does not trace it twice.
TEST_F(DebuggerTest, TracerSeesEveryInstructionOnce) {
  AddressTrace trace;
  Debugger().SetTracer(&trace);
  session.Run(60);
  const std::vector<uint16_t> start = {0x00, 0x01, 0x04, 0x07, 0x09, 0x0A, 0x0B};
  EXPECT_EQ(trace.addresses, start);
  session.Reset();
  trace.addresses.clear();
  Debugger().Add({BreakpointKind::Instruction, 0x000B, 0x000B});
  ASSERT_EQ(RunToStop(), StopReason::Breakpoint);
  Debugger().ClearBreakpoints();
  Debugger().RunTo(0x0011);
  ASSERT_EQ(RunToStop(), StopReason::StepEnded);
  // `trace` is local while the session belongs to the fixture and outlives it, so the pointer is
  // taken back before the test returns.
  Debugger().SetTracer(nullptr);
  // $000B stands once although the run stopped and resumed there. $0040 and $0041 are the called
  // routine, $0038 is the RET that RST $38 reaches, and $0011 is absent because the run stops
  // before it.
  const std::vector<uint16_t> expected = {0x00, 0x01, 0x04, 0x07, 0x09, 0x0A,
                                          0x0B, 0x40, 0x41, 0x0E, 0x38, 0x0F};
  EXPECT_EQ(trace.addresses, expected);
}

}  // namespace
