// SPDX-License-Identifier: MIT
// Spinner pulses through the machine: each pulls the maskable interrupt at its cycle, the
// same whatever the slices (the pulses are events of the run), the handler reading the
// direction in joystick mode; a pulse whose interrupt waits past the hold shows to nobody;
// a state in the middle of the pulses runs on as the uninterrupted run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/controllers/controller_types.h"
#include "core/machine/console_machine.h"
#include "tests/core/machine/fake_timer_services.h"

namespace {

// What the handler writes to port 0x0F: when, and the byte.
struct Record {
  uint32_t cycle;
  uint8_t value;
  friend bool operator==(const Record&, const Record&) = default;
};

class Recorder : public PortDevice {
 public:
  static constexpr std::array<PortRange, 1> kPorts = {{{0x0F, 1, PortDirection::Out}}};
  explicit Recorder(const Z80Cpu& cpu) : cpu(cpu) {}
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t value) override { records.push_back({cpu.GetCycleCounter(), value}); }
  void Reset() override {}

  const Z80Cpu& cpu;
  std::vector<Record> records;
};

// Interrupt mode 1 with joystick mode selected; the handler at 0x0038 writes both ports'
// bytes to port 0x0F. Interrupts stay off for `offLoops` (1 or more) loops of 26 cycles first.
std::vector<uint8_t> Program(uint16_t offLoops) {
  std::vector<uint8_t> bios(0x2000, 0x00);
  const std::vector<uint8_t> start = {
      0xF3,  // DI
      0x31,
      0x00,
      0x70,  // LD SP,7000h
      0xED,
      0x56,  // IM 1
      0xD3,
      0xC0,  // OUT (C0h),A: joystick mode
      0x01,
      static_cast<uint8_t>(offLoops),
      static_cast<uint8_t>(offLoops >> 8),  // LD BC,n
      0x0B,                                 // loop: DEC BC
      0x78,                                 // LD A,B
      0xB1,                                 // OR C
      0x20,
      0xFB,  // JR NZ,loop
      0xFB,  // EI
      0x18,
      0xFE,  // JR $
  };
  std::copy(start.begin(), start.end(), bios.begin());
  const std::vector<uint8_t> handler = {
      0xF5,        // PUSH AF
      0xDB, 0xFC,  // IN A,(FCh)
      0xD3, 0x0F,  // OUT (0Fh),A
      0xDB, 0xFF,  // IN A,(FFh)
      0xD3, 0x0F,  // OUT (0Fh),A
      0xF1,        // POP AF
      0xFB,        // EI
      0xED, 0x4D,  // RETI
  };
  std::copy(handler.begin(), handler.end(), bios.begin() + 0x38);
  return bios;
}

struct Rig {
  explicit Rig(uint16_t offLoops = 1, TimerServices* timers = nullptr) : machine(timers) {
    EXPECT_EQ(machine.Initialize(), 1);
    const std::vector<uint8_t> bios = Program(offLoops);
    EXPECT_NE(machine.LoadBiosData(bios.data(), 0x2000), 0u);
    EXPECT_NE(machine.GetCpu().RegisterPorts(Recorder::kPorts, &recorder), 0);
    EXPECT_TRUE(machine.GetControllers().Plug(0, ControllerType::SuperAction));
    EXPECT_TRUE(machine.GetControllers().Plug(1, ControllerType::Driving));
    machine.Reset();
  }
  // Runs to `total` cycles in slices of `slice`.
  void RunTo(uint32_t total, uint32_t slice) {
    while (machine.GetCpu().GetCycleCounter() < total) machine.Run(slice);
  }

  ConsoleMachine machine;
  Recorder recorder{machine.GetCpu()};
};

constexpr uint8_t kForward = 0xCF;   // bits 4 and 5 low, 7 high, nothing else pressed
constexpr uint8_t kBackward = 0xEF;  // bit 5 high
constexpr uint8_t kQuiet = 0x7F;

TEST(SpinnerInterrupts, EachPulseIsTakenAtItsCycleWhateverTheSlices) {
  std::vector<Record> first;
  for (const uint32_t slice : {1000000u, 59736u, 1000u, 333u, 1u}) {
    SCOPED_TRACE(slice);
    Rig rig;
    const uint32_t span = rig.machine.GetCyclesLeft();
    ASSERT_GT(span, 50000u);
    rig.machine.GetControllers().SetInput(0, {0, 4});
    rig.machine.GetControllers().SetInput(1, {0, -1});
    rig.RunTo(span, slice);
    const std::vector<Record>& records = rig.recorder.records;
    // Port 1's four pulses at 1/8, 3/8, 5/8 and 7/8 of the span, port 2's one at its
    // middle: five interrupts, each handler reading both ports.
    ASSERT_EQ(records.size(), 10u);
    const uint32_t spacing = span / 4;
    const struct {
      uint32_t pulse;
      uint8_t first, second;
    } expected[] = {
        {spacing / 2, kForward, kQuiet},
        {spacing / 2 + spacing, kForward, kQuiet},
        {span / 2, kQuiet, kBackward},
        {spacing / 2 + 2 * spacing, kForward, kQuiet},
        {spacing / 2 + 3 * spacing, kForward, kQuiet},
    };
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      // Taken at the end of the instruction that crossed the pulse's cycle; the handler's
      // first read comes some 40 cycles in.
      EXPECT_GE(records[2 * k].cycle, expected[k].pulse);
      EXPECT_LE(records[2 * k].cycle, expected[k].pulse + 80);
      EXPECT_EQ(records[2 * k].value, expected[k].first);
      EXPECT_EQ(records[2 * k + 1].value, expected[k].second);
    }
    if (first.empty()) {
      first = records;
    } else {
      EXPECT_EQ(records, first);
    }
  }
}

// In Timer mode the boundaries come from the host's timer; the pulses, spread over a period
// of the frequency, are taken at their cycles all the same.
TEST(SpinnerInterrupts, InTimerModeTooThePulsesComeAtTheirCycles) {
  std::vector<Record> first;
  for (const uint32_t slice : {100000u, 2048u, 500u}) {
    SCOPED_TRACE(slice);
    FakeTimerServices timers;
    Rig rig(1, &timers);
    ASSERT_NE(rig.machine.SetSpeedControl(NmiControlType::Timer, 60), 0u);
    rig.machine.GetControllers().SetInput(0, {0, 2});
    rig.RunTo(60000, slice);
    const uint32_t spacing = ConsoleMachine::kCpuClock / 60 / 2;
    ASSERT_EQ(rig.recorder.records.size(), 4u);
    EXPECT_GE(rig.recorder.records[0].cycle, spacing / 2);
    EXPECT_LE(rig.recorder.records[0].cycle, spacing / 2 + 80);
    EXPECT_GE(rig.recorder.records[2].cycle, spacing / 2 + spacing);
    EXPECT_LE(rig.recorder.records[2].cycle, spacing / 2 + spacing + 80);
    if (first.empty()) {
      first = rig.recorder.records;
    } else {
      EXPECT_EQ(rig.recorder.records, first);
    }
  }
}

// Interrupts off past the pulse's hold: the handler, taken late, finds no pulse.
TEST(SpinnerInterrupts, APulseWhoseInterruptWaitsPastItsHoldShowsToNoHandler) {
  Rig rig(1500);  // some 45,000 cycles with interrupts off
  const uint32_t span = rig.machine.GetCyclesLeft();
  rig.machine.GetControllers().SetInput(0, {0, 1});
  rig.RunTo(span, 10000);
  ASSERT_EQ(rig.recorder.records.size(), 2u) << "the interrupt is taken all the same";
  EXPECT_GT(rig.recorder.records[0].cycle, span / 2 + 1790);
  EXPECT_EQ(rig.recorder.records[0].value, kQuiet);
}

// A state saved between the pulses: the loaded machine takes the rest at the same cycles.
TEST(SpinnerInterrupts, AStateInTheMiddleRunsOnAsTheWholeRun) {
  Rig whole;
  const uint32_t span = whole.machine.GetCyclesLeft();
  whole.machine.GetControllers().SetInput(0, {0, -3});
  whole.RunTo(span / 2, 5000);
  const std::vector<uint8_t> state = whole.machine.SaveState();
  const size_t before = whole.recorder.records.size();
  whole.RunTo(span, 5000);
  const std::vector<Record> rest(whole.recorder.records.begin() + static_cast<long>(before),
                                 whole.recorder.records.end());
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.front().value, kBackward);

  Rig loaded;
  std::string problem;
  ASSERT_TRUE(loaded.machine.LoadState(state.data(), state.size(), &problem)) << problem;
  loaded.RunTo(span, 7000);
  EXPECT_EQ(loaded.recorder.records, rest);
}

}  // namespace
