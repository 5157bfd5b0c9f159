// SPDX-License-Identifier: MIT
// The chips run from the console's one crystal: both count the CPU's cycles, so on the PAL
// console (its own CPU clock) every tone sounds at that clock's pitch, and a second of its
// cycles is still a second of samples.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/video/video_timing.h"
#include "tests/core/sound/spectrum.h"

namespace {

constexpr int kRate = 48000;
constexpr size_t kFftFrames = 65536;

struct RegionCase {
  VideoStandard region;
  const char* name;
};

void PrintTo(const RegionCase& c, std::ostream* os) {
  *os << c.name;
}

class RegionSound : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionSound, TonesAndSamplesFollowTheRegionsCpuClock) {
  ConsoleMachine machine;
  machine.SetRegion(GetParam().region);
  machine.GetSoundMix().SetOutputRate(kRate);
  ASSERT_EQ(machine.Initialize(), 1);
  machine.EnableSound(1);
  const double clock = TimingOf(GetParam().region).cpuClock;
  ASSERT_EQ(machine.GetCpuClock(), TimingOf(GetParam().region).cpuClock);
  Z80Cpu& cpu = machine.GetCpu();
  for (const uint8_t value : {0x8E, 0x0F, 0x90}) cpu.OutputPort(0xFF, value);  // period 254
  // The module's channel B alone, at period 160.
  for (const auto& [reg, value] : {std::pair{2, 160}, {3, 0}, {7, 0x3D}, {9, 15}}) {
    cpu.OutputPort(0x50, static_cast<uint8_t>(reg));
    cpu.OutputPort(0x51, static_cast<uint8_t>(value));
  }
  const uint32_t start = cpu.GetCycleCounter();
  std::vector<int16_t> samples;
  for (int slice = 0; slice < 160; ++slice) {
    machine.Run(machine.GetCpuClock() / 100);
    machine.GetSoundMix().TakeSamples(samples);
  }
  const double cycles = cpu.GetCycleCounter() - start;
  EXPECT_NEAR(static_cast<double>(samples.size()), cycles * kRate / clock, 2.0);

  ASSERT_GE(samples.size(), kFftFrames + kRate / 5);
  const Spectrum spectrum(samples.data() + kRate / 5, kFftFrames, kRate);
  const double console = clock / (32.0 * 254);
  const double module = clock / (32.0 * 160);
  EXPECT_NEAR(spectrum.Peak(300, 600), console, 0.002 * console);
  EXPECT_NEAR(spectrum.Peak(600, 900), module, 0.002 * module);
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionSound,
                         testing::Values(RegionCase{VideoStandard::Ntsc, "Ntsc"},
                                         RegionCase{VideoStandard::Pal, "Pal"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
