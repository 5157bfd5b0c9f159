// SPDX-License-Identifier: MIT
// The console's timing: one wait state in every opcode fetch (M1), charged on top of a bare
// Z80's T-states, and the repeating block instructions as one pass per step, with an NMI
// taken between two steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/sound/sound_generator.h"
#include "tests/core/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

struct TimingCase {
  const char* name;
  std::vector<uint8_t> code;  // at 0x0100; one pass
  uint16_t bc;
  uint32_t bare;     // a bare Z80
  uint32_t console;  // with the wait state of each opcode byte fetched
};

void PrintTo(const TimingCase& c, std::ostream* os) {
  *os << c.name;
}

class Timing : public testing::TestWithParam<TimingCase> {};

TEST_P(Timing, OneWaitStatePerOpcodeFetch) {
  const TimingCase& p = GetParam();
  for (const bool waits : {false, true}) {
    TestCpu t;
    t.Load(0x0100, p.code);
    t.cpu.SetM1WaitStates(waits);
    t.cpu.regs.pc = 0x0100;
    t.cpu.regs.bc.w = p.bc;
    t.cpu.regs.hl.w = 0x9000;
    t.cpu.regs.de.w = 0xA000;
    t.cpu.regs.ix = 0x9000;
    t.cpu.Step();
    EXPECT_EQ(t.cpu.GetCycleCounter(), waits ? p.console : p.bare) << (waits ? "console" : "bare");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, Timing,
    testing::Values(TimingCase{"Nop", {0x00}, 0, 4, 5}, TimingCase{"LdBC", {0x41}, 0, 4, 5},
                    TimingCase{"LdHLiN", {0x36, 0x12}, 0, 10, 11},
                    TimingCase{"JrTaken", {0x18, 0x10}, 0, 12, 13},
                    TimingCase{"DjnzNotTaken", {0x10, 0x10}, 0x0100, 8, 9},
                    TimingCase{"CallNn", {0xCD, 0x00, 0x20}, 0, 17, 18},
                    TimingCase{"OutNA", {0xD3, 0x10}, 0, 11, 12},
                    TimingCase{"Halt", {0x76}, 0, 4, 5}, TimingCase{"RlcB", {0xCB, 0x00}, 0, 8, 10},
                    TimingCase{"Neg", {0xED, 0x44}, 0, 8, 10},
                    TimingCase{"LdAIxPlusD", {0xDD, 0x7E, 0x05}, 0, 19, 21},
                    TimingCase{"AddIxBc", {0xDD, 0x09}, 0, 15, 17},
                    // DD CB d op fetches two opcode bytes; d and op are plain reads.
                    TimingCase{"RlcIxPlusD", {0xDD, 0xCB, 0x05, 0x06}, 0, 23, 25},
                    TimingCase{"BitIyPlusD", {0xFD, 0xCB, 0x05, 0x46}, 0, 20, 22},
                    TimingCase{"LdirRepeatingStep", {0xED, 0xB0}, 3, 21, 23},
                    TimingCase{"LdirLastStep", {0xED, 0xB0}, 1, 16, 18},
                    TimingCase{"CpdrRepeatingStep", {0xED, 0xB9}, 3, 21, 23},
                    TimingCase{"OtirLastStep", {0xED, 0xB3}, 0x0100, 16, 18},
                    // Invalid sequences count their table entries and their fetches too.
                    TimingCase{"TrapEd70", {0xED, 0x70}, 0, 12, 14},
                    TimingCase{"TrapDd00", {0xDD, 0x00}, 0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleTiming, TheMachineTurnsTheWaitStatesOn) {
  Z80Cpu cpu;
  EXPECT_FALSE(cpu.GetM1WaitStates());
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  EXPECT_TRUE(machine.GetCpu().GetM1WaitStates());
}

// One NMI period of NOPs: the run ends after the NOP that takes the counter past 59,736.
TEST(ConsoleTiming, AnNmiPeriodHoldsFewerInstructions) {
  for (const auto& [waits, nops] : {std::pair{false, 14935u}, std::pair{true, 11948u}}) {
    TestCpu t;
    for (uint32_t a = 0; a < Z80Cpu::kMemorySize; ++a) t.cpu.WriteMemory(a, 0x00);
    t.cpu.SetM1WaitStates(waits);
    t.cpu.Execute(ConsoleMachine::kDefaultPeriodCycles);
    EXPECT_EQ(t.cpu.regs.pc, nops) << waits;
    EXPECT_EQ(t.cpu.regs.r, static_cast<uint8_t>(nops)) << waits;
  }
}

TEST(ConsoleTiming, HaltPassesCountTheirWaitState) {
  TestCpu t;
  t.Load(0x1234, {0x76});
  t.cpu.regs.pc = 0x1234;
  t.cpu.SetM1WaitStates(true);
  t.cpu.Execute(100000);
  EXPECT_EQ(t.cpu.GetCycleCounter(), 100005u);  // 20,001 passes of 5
  EXPECT_EQ(t.cpu.regs.r, static_cast<uint8_t>(20001));
}

// An NMI raised during an 8 KB LDIR is taken after the step under way: the handler sees BC
// where the copy stopped, RETN returns to the LDIR, which finishes the copy.
TEST(ConsoleTiming, NmiIsTakenInTheMiddleOfALongLdir) {
  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  cpu.SetM1WaitStates(true);
  for (uint32_t k = 0; k < 0x2000; ++k) cpu.WriteMemory(0x2000 + k, static_cast<uint8_t>(k * 7));
  t.Load(0x0100, {0xED, 0xB0, 0x76});      // LDIR; HALT
  t.Load(0x0066, {0xED, 0x43, 0x00, 0x90,  // LD (9000h),BC
                  0xED, 0x45});            // RETN
  cpu.regs.pc = 0x0100;
  cpu.regs.hl.w = 0x2000;
  cpu.regs.de.w = 0xA000;
  cpu.regs.bc.w = 0x2000;

  cpu.Execute(1000);  // 44 steps of 23 cycles pass 1,000
  EXPECT_EQ(cpu.regs.bc.w, 0x2000 - 44);
  EXPECT_EQ(cpu.regs.pc, 0x0100);
  EXPECT_EQ(cpu.GetCycleCounter(), 44u * 23);

  cpu.RaiseNmi();
  cpu.Step();  // one more step, then the NMI
  EXPECT_EQ(cpu.regs.pc, 0x0066);
  EXPECT_EQ(cpu.regs.bc.w, 0x2000 - 45);
  EXPECT_EQ(cpu.ReadMemory(cpu.regs.sp), 0x00);  // returns to the LDIR at 0x0100
  EXPECT_EQ(cpu.ReadMemory(cpu.regs.sp + 1), 0x01);

  while (cpu.halted == 0) cpu.Execute(10000);
  EXPECT_EQ(cpu.ReadMemory(0x9000) | cpu.ReadMemory(0x9001) << 8, 0x2000 - 45);
  EXPECT_EQ(cpu.regs.bc.w, 0);
  EXPECT_EQ(cpu.regs.pc, 0x0102);
  for (uint32_t k = 0; k < 0x2000; ++k) {
    ASSERT_EQ(cpu.ReadMemory(0xA000 + k), static_cast<uint8_t>(k * 7)) << k;
  }
}

}  // namespace

namespace {

// Records the cycle counter a port device sees at each access.
class ClockedPorts : public PortDevice {
 public:
  explicit ClockedPorts(const Z80Cpu& cpu) : cpu(cpu) {}
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override {
    seen.push_back(cpu.GetCycleCounter());
    return 0x00;
  }
  void WritePort(int, uint8_t) override { seen.push_back(cpu.GetCycleCounter()); }
  void Reset() override {}

  const Z80Cpu& cpu;
  std::vector<uint32_t> seen;
};

// A CPU with ClockedPorts on every port and `code` at 0x0100, where PC is.
struct PortRig {
  PortRig(bool m1Waits, const std::vector<uint8_t>& code) {
    cpu.Initialize();
    cpu.RegisterInputPorts(0, 128, &ports);
    cpu.RegisterInputPorts(128, 128, &ports);
    cpu.RegisterOutputPorts(0, 128, &ports);
    cpu.RegisterOutputPorts(128, 128, &ports);
    cpu.SetM1WaitStates(m1Waits);
    for (size_t i = 0; i < code.size(); ++i)
      cpu.WriteMemory(static_cast<uint16_t>(0x0100 + i), code[i]);
    cpu.regs.pc = 0x0100;
  }
  Z80Cpu cpu;
  ClockedPorts ports{cpu};
};

// A port access happens at a T-state of its instruction: two into its I/O cycle (past T1
// and the I/O cycle's own wait state), the T-states of the cycles before it counted with
// the M1 wait states where they are on. Back-to-back OUT (n),A on the console reach the
// video chip 12 T-states apart.
TEST(PortTiming, AnAccessComesAtItsInstructionsIoCycle) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // at 0x0100, after a NOP
    uint32_t bare, console;     // T-states from the instruction's start
  };
  const Case cases[] = {
      {"OUT (n),A", {0xD3, 0xBE}, 9, 10},      {"IN A,(n)", {0xDB, 0xBE}, 9, 10},
      {"OUT (C),A", {0xED, 0x79}, 10, 12},     {"IN A,(C)", {0xED, 0x78}, 10, 12},
      {"OUTI", {0xED, 0xA3}, 14, 16},          {"INI", {0xED, 0xA2}, 11, 13},
      {"OTIR (a step)", {0xED, 0xB3}, 14, 16},
  };
  for (const Case& c : cases) {
    for (const bool waits : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (waits ? " with waits" : ""));
      std::vector<uint8_t> code{0x00};  // a NOP first
      code.insert(code.end(), c.code.begin(), c.code.end());
      PortRig rig(waits, code);
      Z80Cpu& cpu = rig.cpu;
      ClockedPorts& ports = rig.ports;
      cpu.regs.bc.w = 0x02BE;
      cpu.regs.hl.w = 0x9000;
      cpu.Step();  // the NOP
      const uint32_t start = cpu.GetCycleCounter();
      cpu.Step();
      ASSERT_EQ(ports.seen.size(), 1u);
      EXPECT_EQ(ports.seen[0] - start, waits ? c.console : c.bare);
    }
  }
}

}  // namespace

// A device that holds READY low after an output (the console's sound chip, for 32 cycles)
// keeps the I/O cycle waiting: the output instruction takes that long less the I/O cycle's
// own wait state more, and only outputs to its ports do.
TEST(PortTiming, ADeviceHoldingReadyLengthensItsOutputsOnly) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;  // at 0x0100
    uint8_t port;
    uint32_t console;  // the instruction's T-states without the wait
  };
  const Case cases[] = {
      {"OUT (n),A", {0xD3, 0xFF}, 0xFF, 12}, {"OUT (n),A elsewhere", {0xD3, 0xBE}, 0xBE, 12},
      {"OUT (C),A", {0xED, 0x79}, 0xE0, 14}, {"OUTI", {0xED, 0xA3}, 0xF1, 18},
      {"IN A,(n)", {0xDB, 0xFF}, 0xFF, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortRig rig(true, c.code);
    Z80Cpu& cpu = rig.cpu;
    cpu.SetOutputWait(SoundGenerator::kPorts, SoundGenerator::kWriteWait);
    cpu.regs.bc.w = static_cast<uint16_t>(0x0200 | c.port);
    cpu.regs.hl.w = 0x9000;
    const uint32_t start = cpu.GetCycleCounter();
    cpu.Step();
    const bool held = c.code[0] != 0xDB && c.port >= 0xE0;
    EXPECT_EQ(cpu.GetCycleCounter() - start,
              c.console + (held ? SoundGenerator::kWriteWait - 1 : 0));
  }
}

TEST(ConsoleTiming, TheSoundChipsPortsHoldTheCpu) {
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  Z80Cpu& cpu = machine.GetCpu();
  // OUT (0xFF),A twice, in RAM: the second access 12 + 31 T-states after the first.
  for (const auto& [address, byte] :
       {std::pair{0x6000, 0xD3}, {0x6001, 0xFF}, {0x6002, 0xD3}, {0x6003, 0xFF}}) {
    cpu.WriteMemory(static_cast<uint16_t>(address), static_cast<uint8_t>(byte));
  }
  cpu.regs.pc = 0x6000;
  const uint32_t start = cpu.GetCycleCounter();
  cpu.Step();
  cpu.Step();
  EXPECT_EQ(cpu.GetCycleCounter() - start, 2 * (12 + SoundGenerator::kWriteWait - 1));
}
