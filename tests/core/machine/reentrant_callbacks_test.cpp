// SPDX-License-Identifier: MIT
// What the desktop program does from inside the machine's callbacks: the trap callback and
// the frame callback reset the machine, replace the frame callback or stop the timer. Each
// must work in every speed-control mode, without deadlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "tests/core/machine/fake_timer_services.h"
#include "tests/core/machine/nop_machine.h"
#include "tests/support/watchdog.h"

namespace {

enum class Action { ResetInTrap, ResetInFrame, ReplaceFrameCallback, StopTimerInFrame };

struct Case {
  const char* name;
  NmiControlType mode;
  Action action;
};

class ReentrantCallbacks : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_EQ(machine.Initialize(), 1);
    FillWithNops(machine);
    if (GetParam().action == Action::ResetInTrap) {
      // A boot ROM that counts HL down from 3000 (30 cycles a turn, 26 without the wait
      // states) and jumps to an invalid sequence in RAM: reached in the second period.
      std::vector<uint8_t> bios(0x2000, 0x00);
      const uint8_t program[] = {0x21, 0xB8, 0x0B,   // LD HL,3000
                                 0x2B,               // DEC HL
                                 0x7C, 0xB5,         // LD A,H; OR L
                                 0x20, 0xFB,         // JR NZ,DEC HL
                                 0xC3, 0x00, 0x60};  // JP 6000h
      std::copy(std::begin(program), std::end(program), bios.begin());
      ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
      machine.GetCpu().WriteMemory(0x6000, 0xED);
      machine.GetCpu().WriteMemory(0x6001, 0x00);
      machine.GetCpu().SetTrapCallback(&ReentrantCallbacks::OnTrap, this);
    }
    machine.SetFrameCallback(&ReentrantCallbacks::OnFrame, this);
    ASSERT_NE(machine.SetSpeedControl(GetParam().mode, 60), 0u);
  }

  static int OnTrap(uint32_t, uint32_t, uint32_t, void* context) {
    auto* self = static_cast<ReentrantCallbacks*>(context);
    self->traps++;
    self->machine.Reset();
    return 1;
  }
  static void OnFrame(void* context) {
    auto* self = static_cast<ReentrantCallbacks*>(context);
    self->frames++;
    switch (GetParam().action) {
      case Action::ResetInTrap: break;
      case Action::ResetInFrame: self->machine.Reset(); break;
      case Action::ReplaceFrameCallback:
        self->machine.SetFrameCallback(&ReentrantCallbacks::OnSecondFrame, self);
        break;
      case Action::StopTimerInFrame:
        self->machine.SetSpeedControl(NmiControlType::Fixed, 60);
        break;
    }
  }
  static void OnSecondFrame(void* context) { static_cast<ReentrantCallbacks*>(context)->second++; }

  // Two periods: in Timer mode one tick before each slice, in the others by the cycles.
  void RunTwoPeriods() {
    for (int i = 0; i < 2; ++i) {
      if (GetParam().mode == NmiControlType::Timer) timer.Fire();
      machine.Run(ConsoleMachine::kDefaultPeriodCycles + 10);
    }
  }

  FakeTimerServices timer;
  ConsoleMachine machine{&timer};
  int traps = 0;
  int frames = 0;
  int second = 0;
};

TEST_P(ReentrantCallbacks, WorkFromInsideTheMachine) {
  ExpectFinishes(GetParam().name, [this] { RunTwoPeriods(); });
  switch (GetParam().action) {
    case Action::ResetInTrap:
      // The reset restarted the cycle counter and filled the RAM with RST 38h: no second
      // trap.
      EXPECT_EQ(traps, 1);
      EXPECT_LT(machine.GetCpu().GetCycleCounter(), ConsoleMachine::kDefaultPeriodCycles);
      break;
    case Action::ResetInFrame:
      EXPECT_EQ(frames, 2);
      EXPECT_LT(machine.GetCpu().GetCycleCounter(), ConsoleMachine::kDefaultPeriodCycles + 100);
      break;
    case Action::ReplaceFrameCallback:
      EXPECT_EQ(frames, 1);
      EXPECT_EQ(second, 1);
      break;
    case Action::StopTimerInFrame:
      EXPECT_GE(frames, 1);
      EXPECT_EQ(machine.GetSpeedControlMode(), NmiControlType::Fixed);
      EXPECT_EQ(timer.running, 0u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReentrantCallbacks,
    testing::Values(
        Case{"TimerResetInTrap", NmiControlType::Timer, Action::ResetInTrap},
        Case{"TimerResetInFrame", NmiControlType::Timer, Action::ResetInFrame},
        Case{"TimerReplaceFrameCallback", NmiControlType::Timer, Action::ReplaceFrameCallback},
        Case{"TimerStopTimerInFrame", NmiControlType::Timer, Action::StopTimerInFrame},
        Case{"FixedResetInTrap", NmiControlType::Fixed, Action::ResetInTrap},
        Case{"FixedResetInFrame", NmiControlType::Fixed, Action::ResetInFrame},
        Case{"FixedReplaceFrameCallback", NmiControlType::Fixed, Action::ReplaceFrameCallback},
        Case{"DynamicResetInFrame", NmiControlType::Dynamic, Action::ResetInFrame}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
