// SPDX-License-Identifier: MIT
// Fast-forward's and rewind's bookkeeping apart from the window: what the ring keeps, the
// steps back, the switch, and the frames shown while fast-forwarding.
#include "frontends/desktop/time_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/state_rig.h"

namespace {

using Clock = std::chrono::steady_clock;

class Controls : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.Ok()); }
  // One frame's worth of cycles, then the worker's bookkeeping.
  std::vector<uint8_t> Frame() {
    machine.Run(ConsoleMachine::kDefaultPeriodCycles);
    controls.AfterSlice(machine, ++frames);
    return machine.SaveState();
  }

  StateRig rig{std::string(ZW_BIN_DIR) + "/demo.rom", false};
  ConsoleMachine& machine = rig.machine;
  TimeControls controls;
  uint64_t frames = 0;
};

TEST_F(Controls, KeepsEverySecondFrameAndStepsBackThroughThem) {
  std::vector<std::vector<uint8_t>> states;
  for (int i = 0; i < 9; ++i) states.push_back(Frame());
  // Frames 1, 3, 5, 7 and 9.
  EXPECT_EQ(controls.Ring().Count(), 5u);
  for (int frame = 9; frame >= 1; frame -= 2) {
    ASSERT_TRUE(controls.StepBack(machine));
    EXPECT_EQ(machine.SaveState(), states[frame - 1]) << "frame " << frame;
  }
  const std::vector<uint8_t> oldest = machine.SaveState();
  EXPECT_FALSE(controls.StepBack(machine));
  EXPECT_EQ(machine.SaveState(), oldest);

  // Off: no ring at all, and nothing kept until it is on again.
  Frame();
  controls.SetEnabled(false);
  EXPECT_EQ(controls.Ring().Count(), 0u);
  Frame();
  EXPECT_EQ(controls.Ring().Count(), 0u);
  controls.SetRewindHeld(true);
  EXPECT_FALSE(controls.RewindHeld());
  controls.SetEnabled(true);
  EXPECT_TRUE(controls.RewindHeld());
  Frame();
  EXPECT_EQ(controls.Ring().Count(), 1u);
  controls.Clear();
  EXPECT_EQ(controls.Ring().Count(), 0u);
}

TEST_F(Controls, RingHoldsTwentySecondsAtTheNmiFrequency) {
  controls.SetFrameRate(50);
  EXPECT_EQ(controls.Ring().Capacity(), 500u);
  controls.SetFrameRate(60);
  EXPECT_EQ(controls.Ring().Capacity(), 600u);
  for (int i = 0; i < 1300; ++i) Frame();
  EXPECT_EQ(controls.Ring().Count(), 600u);
}

TEST(FastForward, ShowsAtMostSixtyFramesASecondAndRewindWins) {
  TimeControls controls;
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(controls.ShowFrame(start));
  EXPECT_TRUE(controls.ShowFrame(start)) << "every frame in real time";
  controls.SetFastForwardHeld(true);
  EXPECT_TRUE(controls.FastForwarding());
  int shown = 0;
  // A second at 600 frames per second.
  for (int i = 0; i < 600; ++i) {
    if (controls.ShowFrame(start + std::chrono::microseconds(i * 1'000'000 / 600))) ++shown;
  }
  EXPECT_GE(shown, 59);
  EXPECT_LE(shown, 61);
  controls.SetRewindHeld(true);
  EXPECT_FALSE(controls.FastForwarding());
}

TEST(FastForward, NotOfferedTheKeyDoesNothing) {
  TimeControls controls;
  controls.SetFastForwardOffered(false);
  controls.SetFastForwardHeld(true);
  EXPECT_TRUE(controls.FastForwardHeld());
  EXPECT_FALSE(controls.FastForwarding());
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(controls.ShowFrame(start + std::chrono::microseconds(i))) << "every frame shown";
  }
  // Offered again with the key still held: it acts from then on.
  controls.SetFastForwardOffered(true);
  EXPECT_TRUE(controls.FastForwarding());
}

}  // namespace
