// SPDX-License-Identifier: MIT
// RaiseNmi from another thread while Execute runs, as the timer mode of the scheduler does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/core/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

struct NmiCase {
  const char* name;
  std::vector<uint8_t> program;  // at 0x0000
  std::vector<uint8_t> handler;  // at 0x0066; counts NMIs at 0x9000
  uint16_t pcAfter;
  uint32_t slice;
};

class LoopThreads : public testing::TestWithParam<NmiCase> {};

TEST_P(LoopThreads, NmiFromAnotherThreadIsTaken) {
  const NmiCase& c = GetParam();
  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  t.Load(0x0000, c.program);
  t.Load(0x0066, c.handler);
  cpu.regs.hl.w = 0x9000;
  cpu.WriteMemory(0x9000, 0);
  std::atomic<bool> done{false};
  std::thread raiser([&] {
    for (int k = 0; k < 20; ++k) {
      cpu.RaiseNmi();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = true;
  });
  while (!done) cpu.Execute(c.slice);
  raiser.join();
  cpu.Execute(1000);
  EXPECT_GE(cpu.ReadMemory(0x9000), 1);
  EXPECT_LE(cpu.ReadMemory(0x9000), 20);
  EXPECT_EQ(cpu.regs.pc, c.pcAfter);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LoopThreads,
    testing::Values(
        // JR $; handler INC (HL), RETN.
        NmiCase{"Loop", {0x18, 0xFE}, {0x34, 0xED, 0x45}, 0x0000, 10000},
        // HALT, whose passes are counted in batches over long runs; handler INC (HL), HALT.
        NmiCase{"LongHalt", {0x76}, {0x34, 0x76}, 0x0067, 50'000'000}),
    [](const testing::TestParamInfo<NmiCase>& info) { return info.param.name; });

}  // namespace
