// SPDX-License-Identifier: MIT
// HALT over long runs: the loop counts the repeated passes in batches, which must give
// exactly the cycles and R of executing the HALT pass by pass (the NMI from another thread
// during a long HALT is in nmi_thread_test).
#include <gtest/gtest.h>

#include "tests/core/z80/cpu_test_support.h"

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

}  // namespace
