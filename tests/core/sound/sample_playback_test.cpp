// SPDX-License-Identifier: MIT
// Sampled sound as programs on the console play it: 4-bit samples written to a channel's
// volume while its tone is held at a steady level (period 1). Each write takes effect at its
// cycle, and each holds the CPU for the chip's READY wait, so a 16-step sine comes out at
// the frequency of the loop's cycles with the waits in them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/machine/console_machine.h"
#include "tests/core/sound/spectrum.h"

namespace {

constexpr int kRate = 48000;

// The attenuation nearest to each step of a sine between 0 and full level.
std::vector<uint8_t> SineTable() {
  std::vector<uint8_t> table;
  for (int i = 0; i < 16; ++i) {
    const double level = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * i / 16);
    const double db = level > 0 ? -20 * std::log10(level) : 100;
    table.push_back(
        static_cast<uint8_t>(0x90 | std::min(15, static_cast<int>(std::lround(db / 2)))));
  }
  return table;
}

TEST(SamplePlayback, AFourBitSineComesOutAtTheLoopsRateWithTheWaits) {
  ConsoleMachine machine;
  machine.GetSoundMix().SetOutputRate(kRate);
  ASSERT_EQ(machine.Initialize(), 1);
  machine.EnableSound(1);
  Z80Cpu& cpu = machine.GetCpu();
  cpu.OutputPort(0xFF, 0x81);  // channel 0 at period 1: a steady level
  cpu.OutputPort(0xFF, 0x00);
  const std::vector<uint8_t> table = SineTable();
  for (int i = 0; i < 16; ++i) cpu.WriteMemory(static_cast<uint16_t>(0x6200 + i), table[i]);
  // In RAM at 0x6000 (the table at 0x6200: the 1 KB repeats up to 0x7FFF), T-states with
  // the console's M1 wait states:
  const std::vector<uint8_t> program = {
      0x21, 0x00, 0x62,  // LD HL,0x6200          11
      0x7E,              // loop: LD A,(HL)      8
      0xD3, 0xFF,        // OUT (0xFF),A         12 and the wait
      0x2C,              // INC L                5
      0x7D,              // LD A,L               5
      0xE6, 0x0F,        // AND 0x0F             8
      0x6F,              // LD L,A               5
      0x06, 0x0C,        // LD B,12              8
      0x10, 0xFE,        // DJNZ $               14 x 11 + 9
      0xC3, 0x03, 0x60,  // JP loop              11
  };
  for (size_t i = 0; i < program.size(); ++i) {
    cpu.WriteMemory(static_cast<uint16_t>(0x6000 + i), program[i]);
  }
  cpu.regs.pc = 0x6000;
  constexpr uint32_t kLoop = 8 + 12 + 5 + 5 + 8 + 5 + 8 + 14 * 11 + 9 + 11;  // 225
  std::vector<int16_t> samples;
  for (int slice = 0; slice < 160; ++slice) {
    machine.Run(ConsoleMachine::kCpuClock / 100);
    machine.GetSoundMix().TakeSamples(samples);
  }
  ASSERT_GE(samples.size(), 65536u + kRate / 5);
  const Spectrum spectrum(samples.data() + kRate / 5, 65536, kRate);
  const double withWait =
      ConsoleMachine::kCpuClock / (16.0 * (kLoop + SoundGenerator::kWriteWait - 1));
  const double withoutWait = ConsoleMachine::kCpuClock / (16.0 * kLoop);
  const double peak = spectrum.Peak(100, 5000);
  EXPECT_NEAR(peak, withWait, 0.002 * withWait) << "without the wait it would be " << withoutWait;
  // A clean sine: nothing else within 20 dB (the steps' images are far above it).
  EXPECT_GT(spectrum.Centroid(100, 5000), 0.9 * withWait);
  EXPECT_LT(spectrum.Centroid(100, 5000), 1.1 * withWait);
}

}  // namespace
