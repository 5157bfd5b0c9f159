// SPDX-License-Identifier: MIT
// Random memory images and random port values, with NMIs and maskable interrupts now and
// then: whatever the bytes, the loop keeps its rules and nothing faults (this test also
// runs under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/bus/port_device.h"
#include "core/z80/z80_cpu.h"

namespace {

class RandomPorts : public PortDevice {
 public:
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return static_cast<uint8_t>(rng()); }
  void WritePort(int, uint8_t) override { ++writes; }
  void Reset() override {}

  std::mt19937 rng{7};
  uint64_t writes = 0;
};

struct TrapCheck {
  Z80Cpu* cpu;
  uint64_t count = 0;
  uint64_t bad = 0;
};

// At the callback PC is already past the sequence, whose last byte is the one reported.
int CheckTrap(uint32_t address, uint32_t opcode, uint32_t length, void* context) {
  auto& check = *static_cast<TrapCheck*>(context);
  ++check.count;
  const bool lengthOk = length == 2 || length == 4;
  const auto last = static_cast<uint16_t>(address + length - 1);
  if (!lengthOk || address > 0xFFFF || opcode > 0xFF || check.cpu->ReadMemory(last) != opcode ||
      check.cpu->regs.pc != static_cast<uint16_t>(address + length)) {
    ++check.bad;
  }
  return 0;
}

// The longest single pass: a 23-cycle instruction with its two M1 wait states, and a mode 0
// interrupt whose bus byte starts another one.
constexpr uint32_t kLongestPass = 2 * 25;

TEST(Soak, RandomProgramsKeepTheLoopRules) {
  Z80Cpu cpu;
  ASSERT_TRUE(cpu.Initialize());
  RandomPorts ports;
  for (uint32_t first : {0u, 128u}) {
    ASSERT_NE(cpu.RegisterInputPorts(first, 128, &ports), 0u);
    ASSERT_NE(cpu.RegisterOutputPorts(first, 128, &ports), 0u);
  }
  TrapCheck traps{&cpu};
  cpu.SetTrapCallback(CheckTrap, &traps);

  std::mt19937 rng(20240601);
  uint64_t total = 0;
  uint64_t nmis = 0;
  for (int image = 0; image < 96; ++image) {
    uint8_t* mem = cpu.GetMemory();
    for (uint32_t a = 0; a < 0x10000; ++a) mem[a] = static_cast<uint8_t>(rng());
    cpu.Reset();
    cpu.regs.af.w = static_cast<uint16_t>(rng());
    cpu.regs.bc.w = static_cast<uint16_t>(rng());
    cpu.regs.de.w = static_cast<uint16_t>(rng());
    cpu.regs.hl.w = static_cast<uint16_t>(rng());
    cpu.regs.ix = static_cast<uint16_t>(rng());
    cpu.regs.iy = static_cast<uint16_t>(rng());
    cpu.regs.sp = static_cast<uint16_t>(rng());
    cpu.regs.pc = static_cast<uint16_t>(rng());
    cpu.regs.im = static_cast<uint8_t>(rng() % 3);
    // Every eighth image starts just below the counter's wrap-around; every other one runs
    // with the M1 wait states.
    if (image % 8 == 0) cpu.cycles = 0xFFFFFFFFu - rng() % 200000;
    cpu.SetM1WaitStates(image % 2 == 1);

    uint64_t imageCycles = 0;
    while (imageCycles < 1'000'000) {
      const uint32_t n = rng() % 20000;
      if (rng() % 8 == 0) {
        cpu.RaiseNmi();
        ++nmis;
      }
      if (rng() % 32 == 0) {
        cpu.interruptRequest = 1;
        cpu.dataBusByte = static_cast<uint8_t>(rng());
      }
      const uint32_t start = cpu.GetCycleCounter();
      const uint32_t limit = start + n;
      cpu.Execute(n);
      const uint32_t end = cpu.GetCycleCounter();
      const uint32_t elapsed = end - start;
      ASSERT_FALSE(start <= end && end <= limit) << "stopped inside the window";
      if (limit >= start) {
        ASSERT_GT(elapsed, n) << "stopped before passing the limit";
        ASSERT_LE(elapsed, n + kLongestPass);
      } else {
        ASSERT_LE(elapsed, kLongestPass) << "a wrapped limit allows one pass";
      }
      ASSERT_EQ(cpu.nmiPending.load(), 0) << "a raised NMI is taken at the next boundary";
      imageCycles += elapsed;
    }
    total += imageCycles;
  }
  EXPECT_EQ(traps.bad, 0u);
  EXPECT_GT(traps.count, 0u);
  EXPECT_GT(nmis, 0u);
  EXPECT_GT(ports.writes, 0u);
  EXPECT_GE(total, 96'000'000u);
}

}  // namespace
