// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "core/machine/console_machine.h"
#include "tests/core/machine/fake_timer_services.h"
#include "tests/core/machine/nop_machine.h"
#include "tests/support/watchdog.h"

namespace {

// Memory full of NOPs: every instruction costs the same, so boundaries are easy to follow.
// A NOP on the console is its 4 T-states and the wait state of its opcode fetch.
constexpr uint32_t kNop = 5;

class SchedulerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(machine.Initialize(), 1);
    FillWithNops(machine);
    machine.SetFrameCallback(&SchedulerTest::OnFrame, this);
  }

  static void OnFrame(void* context) {
    auto* self = static_cast<SchedulerTest*>(context);
    const uint32_t counter = self->machine.GetCpu().GetCycleCounter();
    self->boundaries.push_back(counter);
    if (self->ticksPerCycle != 0) {
      self->timer.ticks = self->tickBase + counter / self->ticksPerCycle;
    }
  }

  FakeTimerServices timer;
  ConsoleMachine machine{&timer};
  std::vector<uint32_t> boundaries;
  uint32_t ticksPerCycle = 0;  // when set, the fake clock follows the emulated cycles
  uint32_t tickBase = 0;       // the clock's reading at cycle 0
};

// The first boundary is the video chip's first frame flag after the reset; every later one
// comes a period after the one before, at its own cycle: each callback sees the counter
// past it by less than a NOP, and the overshoot does not add up.
constexpr uint32_t kFirstFlag = kNtscTiming.resetToFlag;  // 57,271
constexpr uint32_t kFrame = kNtscTiming.FrameCycles();    // 59,736

struct FixedCase {
  uint32_t frequency;
  uint32_t period;
};

class FixedMode : public SchedulerTest, public testing::WithParamInterface<FixedCase> {};

TEST_P(FixedMode, BoundariesEveryPeriodAtTheirOwnCycle) {
  const FixedCase c = GetParam();
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, c.frequency), 60u);
  // The period under way keeps its end; the new length applies from the next.
  constexpr uint32_t kSlice = 23866;
  for (int i = 0; i < 60; ++i) machine.Run(kSlice);
  ASSERT_GE(boundaries.size(), 3u);
  for (size_t i = 0; i < boundaries.size(); ++i) {
    const uint32_t boundary = kFirstFlag + static_cast<uint32_t>(i) * c.period;
    EXPECT_GT(boundaries[i], boundary) << i;
    EXPECT_LE(boundaries[i], boundary + kNop) << i;
  }
  const uint32_t next = kFirstFlag + static_cast<uint32_t>(boundaries.size()) * c.period;
  EXPECT_EQ(machine.GetCyclesLeft(), next - machine.GetCpu().GetCycleCounter());
  EXPECT_EQ(timer.tickReads, 1);  // only the first Run arms the measurement deadline
}

// At 60 a second the period is the chip's frame; other rates are the clock divided by them.
INSTANTIATE_TEST_SUITE_P(Frequencies, FixedMode,
                         testing::Values(FixedCase{60, kFrame}, FixedCase{50, 3'579'545 / 50},
                                         FixedCase{80, 3'579'545 / 80}));

TEST_F(SchedulerTest, SlicesSplitAtTheBoundary) {
  machine.Run(35800);
  EXPECT_TRUE(boundaries.empty());
  EXPECT_EQ(machine.GetCyclesLeft(), kFirstFlag - machine.GetCpu().GetCycleCounter());
  machine.Run(35800);
  ASSERT_EQ(boundaries.size(), 1u);
  EXPECT_GT(boundaries[0], kFirstFlag);
  EXPECT_LE(boundaries[0], kFirstFlag + kNop);
  EXPECT_EQ(machine.GetCyclesLeft(), kFirstFlag + kFrame - machine.GetCpu().GetCycleCounter());
}

TEST_F(SchedulerTest, SliceThatUsesUpThePeriodLeavesTheBoundaryToTheNextCall) {
  machine.Run(kFirstFlag);
  EXPECT_TRUE(boundaries.empty());
  EXPECT_EQ(machine.GetCyclesLeft(), 0u);
  const uint32_t before = machine.GetCpu().GetCycleCounter();
  machine.Run(100);
  // The boundary is already behind the counter: it comes before the first instruction.
  EXPECT_EQ(boundaries, std::vector<uint32_t>{before});
  EXPECT_EQ(machine.GetCyclesLeft(), kFirstFlag + kFrame - machine.GetCpu().GetCycleCounter());
}

// Over many frames the boundaries stay a frame apart on average, exactly: the instruction
// that ends a period overshoots it, and the next period does not start from there.
TEST_F(SchedulerTest, FramesDoNotDriftOverAThousandPeriods) {
  // A NOP's 5 T-states do not divide the frame, so most periods end with an overshoot.
  for (int i = 0; i < 2600; ++i) machine.Run(23866);
  ASSERT_GE(boundaries.size(), 1000u);
  const uint32_t last = static_cast<uint32_t>(boundaries.size() - 1);
  EXPECT_GT(boundaries[last], kFirstFlag + last * kFrame);
  EXPECT_LE(boundaries[last], kFirstFlag + last * kFrame + 8);
}

// The PAL console: its own clock, frames of 313 lines, the first flag 24 lines later than
// the NTSC chip's, and its boot ROM's frame-rate byte; NTSC again after the next reset.
TEST_F(SchedulerTest, ThePalConsolesFrames) {
  constexpr uint32_t kPalFrame = 313 * 228;  // 71,364
  machine.SetRegion(VideoStandard::Pal);
  EXPECT_EQ(machine.GetRegion(), VideoStandard::Ntsc);  // from the next reset
  machine.Reset();
  ZeroRam(machine);
  EXPECT_EQ(machine.GetRegion(), VideoStandard::Pal);
  EXPECT_EQ(machine.GetCpuClock(), 3'546'895u);
  EXPECT_EQ(machine.GetDefaultNmiFrequency(), 50u);
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 50), 60u);
  for (int i = 0; i < 20; ++i) machine.Run(23866);
  ASSERT_GE(boundaries.size(), 5u);
  for (size_t i = 0; i < boundaries.size(); ++i) {
    const uint32_t boundary = kNtscTiming.resetToFlag + 24 * 228 + uint32_t(i) * kPalFrame;
    EXPECT_GT(boundaries[i], boundary) << i;
    EXPECT_LE(boundaries[i], boundary + kNop) << i;
  }
  // The boot ROM's byte at 0x0069 reads 50 on the PAL console, the image's own on NTSC.
  std::vector<uint8_t> bios(0x2000, 0x00);
  bios[ConsoleMachine::kBiosRegionByte] = 60;
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
  EXPECT_EQ(machine.GetMemoryMap().Peek(ConsoleMachine::kBiosRegionByte), 50);
  machine.SetRegion(VideoStandard::Ntsc);
  machine.Reset();
  EXPECT_EQ(machine.GetMemoryMap().Peek(ConsoleMachine::kBiosRegionByte), 60);
  EXPECT_EQ(machine.GetCpuClock(), 3'579'545u);
}

TEST_F(SchedulerTest, RunReturnsTheCycleCounter) {
  const uint32_t result = machine.Run(1000);
  EXPECT_EQ(result, machine.GetCpu().GetCycleCounter());
  EXPECT_EQ(result, 1000u + kNop);
}

// The tick count wraps modulo 2^32: the deadline must be judged by the signed difference,
// whether the deadline itself wraps or only the clock passes the wrap after it.
class DynamicFastHost : public SchedulerTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(DynamicFastHost, MeasuresAfterOneSecond) {
  // A host running 7,160,000 cycles a second: 1 ms per 7,160 cycles.
  // The clock is 3 ms on at the first boundary, so that no boundary falls on the deadline
  // exactly and the last case's clock wraps between two boundaries.
  ticksPerCycle = 7160;
  timer.ticks = GetParam();
  tickBase = GetParam() + 3;
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Dynamic, 60), 60u);
  while (machine.GetCyclesPerPeriod() == ConsoleMachine::kDefaultPeriodCycles &&
         machine.GetCpu().GetCycleCounter() < 20'000'000) {
    machine.Run(35800);
  }
  // Accepted at the first boundary at or past the deadline (1,000 ms after the first Run).
  uint32_t measuredAt = 0;
  for (uint32_t counter : boundaries) {
    if (counter / ticksPerCycle + 3 >= 1000) {
      measuredAt = counter;
      break;
    }
  }
  ASSERT_NE(measuredAt, 0u);
  EXPECT_EQ(machine.GetCyclesPerPeriod(), measuredAt / 60);
  EXPECT_NEAR(machine.GetCyclesPerPeriod(), 119333.0, 60666.0 / 60 + 1);
  // From then on the periods have the measured length.
  const size_t count = boundaries.size();
  machine.Run(machine.GetCyclesLeft() + 3 * machine.GetCyclesPerPeriod() + 10);
  ASSERT_EQ(boundaries.size(), count + 4);
  EXPECT_NEAR(static_cast<double>(boundaries[count + 3] - boundaries[count + 2]),
              machine.GetCyclesPerPeriod(), 2.0 * kNop);
}

INSTANTIATE_TEST_SUITE_P(TickCounts, DynamicFastHost,
                         testing::Values(0u,            // no wrap
                                         0xFFFFFD00u,   // the deadline wraps past 0
                                         0xFFFFFC17u),  // the clock wraps just after it
                         testing::PrintToStringParamName());

TEST_F(SchedulerTest, DynamicModeWaitsForAFullSecondOfCyclesOnASlowHost) {
  // 2,000,000 cycles a second: the deadline passes after 2 M cycles, but the measurement
  // is taken only once a second's cycles (3,579,545) have run.
  ticksPerCycle = 2000;
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Dynamic, 60), 60u);
  while (machine.GetCyclesPerPeriod() == ConsoleMachine::kDefaultPeriodCycles &&
         machine.GetCpu().GetCycleCounter() < 10'000'000) {
    machine.Run(35800);
  }
  uint32_t firstOver = 0;
  for (uint32_t counter : boundaries) {
    if (counter >= ConsoleMachine::kCpuClock) {
      firstOver = counter;
      break;
    }
  }
  ASSERT_NE(firstOver, 0u);
  EXPECT_EQ(machine.GetCyclesPerPeriod(), firstOver / 60);
  EXPECT_NEAR(machine.GetCyclesPerPeriod(), ConsoleMachine::kCpuClock / 60.0, 60666.0 / 60 + 1);
}

TEST_F(SchedulerTest, ResetClearsTheMeasurementBaseOnly) {
  ticksPerCycle = 2000;
  machine.SetSpeedControl(NmiControlType::Dynamic, 60);
  while (machine.GetCyclesPerPeriod() == ConsoleMachine::kDefaultPeriodCycles) machine.Run(35800);
  machine.Run(1000);
  const uint32_t left = machine.GetCyclesLeft();
  machine.Reset();
  ZeroRam(machine);
  EXPECT_EQ(machine.GetCyclesLeft(), left);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Dynamic);
  // With the base back at 0 the next measurement counts from the reset.
  boundaries.clear();
  const uint32_t perPeriod = machine.GetCyclesPerPeriod();
  timer.ticks = 0;
  while (machine.GetCyclesPerPeriod() == perPeriod &&
         machine.GetCpu().GetCycleCounter() < 10'000'000) {
    machine.Run(35800);
  }
  EXPECT_LT(machine.GetCpu().GetCycleCounter(), 10'000'000u);
}

TEST_F(SchedulerTest, TimerModeBoundariesComeOnlyFromTheTimer) {
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 60), 60u);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Timer);
  EXPECT_EQ(timer.periodRequests, 1);
  EXPECT_EQ(timer.lastPeriodMs, 16u);
  const uint32_t left = machine.GetCyclesLeft();
  for (int i = 0; i < 10; ++i) machine.Run(35800);
  EXPECT_TRUE(boundaries.empty());
  EXPECT_EQ(machine.GetCyclesLeft(), left);
  EXPECT_GT(machine.GetCpu().GetCycleCounter(), 358000u);
  EXPECT_LE(machine.GetCpu().GetCycleCounter(), 358000u + 10 * kNop);

  // A tick marks a boundary that the next Run takes before its first instruction; ticks
  // that come while no Run is in progress make one boundary.
  ASSERT_TRUE(timer.Fire());
  EXPECT_TRUE(boundaries.empty());
  const uint32_t before = machine.GetCpu().GetCycleCounter();
  machine.Run(100);
  EXPECT_EQ(boundaries, std::vector<uint32_t>{before});
  ASSERT_TRUE(timer.Fire());
  ASSERT_TRUE(timer.Fire());
  machine.Run(100);
  machine.Run(100);
  EXPECT_EQ(boundaries.size(), 2u);

  // Timer -> Timer restarts the timer with the new period.
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 50), 60u);
  EXPECT_EQ(timer.killed, std::vector<uint32_t>{7});
  EXPECT_EQ(timer.lastPeriodMs, 20u);
  EXPECT_EQ(timer.periodRequests, 1);

  // Timer -> Fixed kills the timer and releases the resolution request.
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 50), 50u);
  EXPECT_EQ(timer.killed, (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(timer.periodReleases, 1);
  EXPECT_FALSE(timer.Fire());
}

TEST_F(SchedulerTest, TimerPeriodIsAtLeastOneMillisecond) {
  ASSERT_NE(machine.SetSpeedControl(NmiControlType::Timer, 2000), 0u);
  EXPECT_EQ(timer.lastPeriodMs, 1u);
}

TEST_F(SchedulerTest, FixedToFixedOnlyStoresTheFrequency) {
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 50), 60u);
  EXPECT_EQ(machine.GetNmiFrequency(), 50u);
  EXPECT_EQ(machine.GetCyclesLeft(), kFirstFlag);  // the period under way keeps its end
  EXPECT_EQ(timer.periodRequests, 0);
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Dynamic, 55), 50u);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Dynamic);
  EXPECT_EQ(timer.periodReleases, 0);
}

TEST_F(SchedulerTest, FailuresChangeNothingTheyShouldNot) {
  timer.beginPeriodResult = false;
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 60), 0u);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Fixed);

  timer.beginPeriodResult = true;
  timer.startResult = false;
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 60), 0u);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Fixed);
  EXPECT_EQ(timer.periodRequests, 1);
  EXPECT_EQ(timer.periodReleases, 1);

  EXPECT_EQ(machine.SetSpeedControl(uint8_t{3}, 45), 0u);
  EXPECT_EQ(machine.GetNmiFrequency(), 60u);
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 0), 0u);
  EXPECT_EQ(machine.GetNmiFrequency(), 60u);
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 0), 0u);
  EXPECT_EQ(timer.periodRequests, 1);
  // Above the CPU clock a period would have no cycles and Run would never end.
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 4'000'000), 0u);
  EXPECT_EQ(machine.GetNmiFrequency(), 60u);
  ExpectFinishes("a run after a refused frequency", [this] { machine.Run(2 * kFrame); });
  boundaries.clear();
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Dynamic, ConsoleMachine::kCpuClock + 1), 0u);
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, ConsoleMachine::kCpuClock), 60u);
  const uint32_t left = machine.GetCyclesLeft();
  ExpectFinishes("a run at one cycle a period", [&] { machine.Run(left + 10); });
  EXPECT_EQ(boundaries.size(), 10u);  // the period under way, then nine of one cycle
}

TEST_F(SchedulerTest, TimerRestartFailureLeavesNoBoundaries) {
  ASSERT_NE(machine.SetSpeedControl(NmiControlType::Timer, 60), 0u);
  timer.startResult = false;
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 50), 0u);
  EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Timer);
  EXPECT_FALSE(timer.Fire());
  machine.Run(200000);
  EXPECT_TRUE(boundaries.empty());
  EXPECT_EQ(timer.periodReleases, 1);
  // Leaving Timer mode does not release the request a second time.
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 50), 50u);
  EXPECT_EQ(timer.periodReleases, 1);
}

TEST_F(SchedulerTest, DestructorStopsARunningTimer) {
  FakeTimerServices services;
  {
    ConsoleMachine local(&services);
    ASSERT_EQ(local.Initialize(), 1);
    ASSERT_NE(local.SetSpeedControl(NmiControlType::Timer, 60), 0u);
  }
  EXPECT_EQ(services.killed.size(), 1u);
  EXPECT_EQ(services.periodReleases, 1);
}

TEST_F(SchedulerTest, NullFrameCallbackStopsTheCalls) {
  machine.SetFrameCallback(nullptr, this);
  machine.Run(3 * kFrame);
  EXPECT_TRUE(boundaries.empty());
}

}  // namespace

namespace {

// A program that polls the status port, as games wait for the frame: the flag comes back
// a frame after it was last seen, at the chip's own cycle. Each pass of the loop is 35
// T-states (INC DE 7, IN A,(BFh) 12, AND A 5, JP P 11, each with its wait state).
TEST(StatusPolling, TheFlagComesBackAFrameLater) {
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  const std::vector<uint8_t> program = {
      0xF3,                    // DI
      0xDB, 0xBF,              // IN A,(BFh): the flag cleared
      0x11, 0x00, 0x00,        // LD DE,0
      0x13,                    // INC DE
      0xDB, 0xBF,              // IN A,(BFh)
      0xA7,                    // AND A
      0xF2, 0x06, 0x00,        // JP P,0006h: until the flag is seen
      0xED, 0x53, 0x00, 0x70,  // LD (7000h),DE
      0x11, 0x00, 0x00,        // LD DE,0
      0x13,                    // INC DE
      0xDB, 0xBF,              // IN A,(BFh)
      0xA7,                    // AND A
      0xF2, 0x14, 0x00,        // JP P,0014h: until the flag is seen again
      0xED, 0x53, 0x02, 0x70,  // LD (7002h),DE
      0x18, 0xFE,              // JR $
  };
  std::vector<uint8_t> bios(0x2000, 0x00);
  std::copy(program.begin(), program.end(), bios.begin());
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
  machine.Reset();
  machine.Run(3 * kFrame);
  const auto word = [&](uint16_t at) {
    return machine.GetMemoryMap().Peek(at) | machine.GetMemoryMap().Peek(at + 1) << 8;
  };
  // The first flag 57,271 T-states after the reset, less the few the program took first.
  EXPECT_NEAR(word(0x7000), 57'271.0 / 35, 1.5);
  // A whole frame, less the few T-states between the two loops.
  EXPECT_NEAR(word(0x7002), (59'736.0 - 60) / 35, 1.5);
}

}  // namespace
