// RaiseNmi from another thread while Execute runs, as the timer mode of the scheduler does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/z80/cpu_test_support.h"

namespace {

using z80test::TestCpu;

TEST(LoopThreads, NmiFromAnotherThreadIsTaken) {
  TestCpu t;
  Z80Cpu& cpu = t.cpu;
  // Main loop: JR $; NMI handler: INC (HL) with HL = 0x9000, RETN.
  t.Load(0x0000, {0x18, 0xFE});
  t.Load(0x0066, {0x34, 0xED, 0x45});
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
  while (!done) cpu.Execute(10000);
  raiser.join();
  cpu.Execute(10000);
  EXPECT_GE(cpu.ReadMemory(0x9000), 1);
  EXPECT_LE(cpu.ReadMemory(0x9000), 20);
  EXPECT_EQ(cpu.nmiPending.load(), 0);
}

}  // namespace
