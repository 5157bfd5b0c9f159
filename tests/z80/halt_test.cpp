// HALT over long runs: the loop counts the repeated passes in batches, which must give
// exactly the cycles and R of executing the HALT pass by pass, and must still take an NMI
// raised from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

struct HaltCase {
  uint32_t counter;  // cycle counter before the run
  uint32_t request;
  uint32_t expectedCounter;
  uint8_t expectedR;
};

class HaltRun : public testing::TestWithParam<HaltCase> {};

TEST_P(HaltRun, CountsEveryPassOfTheHalt) {
  const HaltCase c = GetParam();
  TestCpu t;
  t.Load(0x1234, {0x76});
  t.cpu.regs.pc = 0x1234;
  t.cpu.cycles = c.counter;
  t.cpu.Execute(c.request);
  EXPECT_EQ(t.cpu.GetCycleCounter(), c.expectedCounter);
  EXPECT_EQ(t.cpu.regs.r, c.expectedR);
  EXPECT_EQ(t.cpu.regs.pc, 0x1234);
  EXPECT_EQ(t.cpu.halted, 1);
}

// Passes run until the counter is past start + request: floor(request / 4) + 1 of them.
INSTANTIATE_TEST_SUITE_P(
    Runs, HaltRun,
    testing::Values(HaltCase{0, 0, 4, 1}, HaltCase{0, 3, 4, 1}, HaltCase{0, 4, 8, 2},
                    HaltCase{0, 100000, 100004, static_cast<uint8_t>(25001)},
                    HaltCase{0, 3580000, 3580004, static_cast<uint8_t>(895001)},
                    HaltCase{1000, 4096 * 5 + 2, 1000 + 4096 * 5 + 4, static_cast<uint8_t>(5121)},
                    // Ending just below 2^32, and wrapping past it on the last pass.
                    HaltCase{0xFFFFFFF0u - 40, 51, 0xFFFFFFF0u - 40 + 52, 13},
                    HaltCase{0xFFFFFFFEu, 1, 2, 1},
                    // The limit itself wraps: one pass.
                    HaltCase{0xFFFFFFF0u, 100, 0xFFFFFFF4u, 1}));

TEST(HaltThreads, NmiFromAnotherThreadEndsALongHalt) {
  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  // Main program: HALT; NMI handler: INC (HL) with HL = 0x9000, then HALT again.
  t.Load(0x0000, {0x76});
  t.Load(0x0066, {0x34, 0x76});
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
  while (!done) cpu.Execute(50'000'000);
  raiser.join();
  cpu.Execute(1000);
  EXPECT_GE(cpu.ReadMemory(0x9000), 1);
  EXPECT_LE(cpu.ReadMemory(0x9000), 20);
  EXPECT_EQ(cpu.regs.pc, 0x0067);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

}  // namespace
