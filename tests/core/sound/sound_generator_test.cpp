// SPDX-License-Identifier: MIT
// Register decoding, the noise register, the counters' state and the SoundControl switches.
#include "core/sound/sound_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/sound/noise_register.h"
#include "tests/core/sound/chip_rig.h"

namespace {

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int channel;
  uint16_t period;
  uint8_t attenuation;
  int latched;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, SetsTheChannelsState) {
  const DecodeCase& c = GetParam();
  SoundGenerator generator;
  for (const uint8_t b : c.bytes) generator.WritePort(0xFF, b);
  EXPECT_EQ(generator.GetLatchedRegister(), c.latched);
  EXPECT_EQ(generator.GetPeriod(c.channel), c.period);
  EXPECT_EQ(generator.GetAttenuation(c.channel), c.attenuation);
  for (int other = 0; other < 4; ++other) {
    if (other == c.channel) continue;
    EXPECT_EQ(generator.GetAttenuation(other), 15) << other;
    EXPECT_EQ(generator.GetPeriod(other), 0) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(
        DecodeCase{"Period416", {0x80, 0x1A}, 0, 416, 15, 0},
        DecodeCase{"Period254", {0x8E, 0x0F}, 0, 254, 15, 0},
        // A command sets the low bits at once; the high bits stay until a data byte.
        DecodeCase{"CommandAloneSetsTheLowBits", {0xC7}, 2, 7, 15, 4},
        DecodeCase{"CommandKeepsTheHighBits", {0x8E, 0x0F, 0x83}, 0, 0xF3, 15, 0},
        DecodeCase{"DataByteSetsTheHighBits", {0x8E, 0x0F, 0x15}, 0, 0x15E, 15, 0},
        DecodeCase{"FirstByteWithoutBit7IsData", {0x0E, 0x0F}, 0, 0xF0, 15, 0},
        DecodeCase{"Channel1Period", {0xA5, 0x3F}, 1, 1013, 15, 2},
        DecodeCase{"Channel2LongestPeriod", {0xCF, 0x3F}, 2, 1023, 15, 4},
        DecodeCase{"PeriodZero", {0x8E, 0x0F, 0x80, 0x00}, 0, 0, 15, 0},
        // A byte with bit 7 set is always a command, never the second byte of a period.
        DecodeCase{"SecondByteWithBit7IsACommand", {0x8A, 0x9F}, 0, 10, 15, 1},
        DecodeCase{"Attenuation0", {0x9A}, 0, 0, 10, 1},
        DecodeCase{"Attenuation1", {0xB3}, 1, 0, 3, 3},
        DecodeCase{"Attenuation2", {0xD7}, 2, 0, 7, 5},
        DecodeCase{"NoiseAttenuation", {0xF1}, 3, 0, 1, 7},
        DecodeCase{"DataByteReplacesAnAttenuation", {0xB3, 0x0C}, 1, 0, 12, 3},
        DecodeCase{"DataByteReplacesTheNoiseAttenuation", {0xF3, 0x25}, 3, 0, 5, 7},
        DecodeCase{"LastPeriodWins", {0x81, 0x01, 0x8E, 0x0F}, 0, 254, 15, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Generator, AfterResetDataBytesGoToChannel0Period) {
  SoundGenerator generator;
  generator.WritePort(0xE0, 0x10);  // high bits of period 0
  EXPECT_EQ(generator.GetPeriod(0), 0x100);
  EXPECT_EQ(generator.GetAttenuation(0), 15);
  for (const uint8_t b : {0xB0, 0x9F, 0x3F}) generator.WritePort(0xE0, b);
  EXPECT_EQ(generator.GetLatchedRegister(), 1);
  EXPECT_EQ(generator.GetAttenuation(0), 15);
  EXPECT_EQ(generator.GetAttenuation(1), 0);
  generator.Reset();
  EXPECT_EQ(generator.GetLatchedRegister(), 0);
}

TEST(Generator, AttenuationStepsAreTwoDecibelsAndFifteenIsSilence) {
  const auto& levels = SoundGenerator::kAttenuationLevel;
  EXPECT_EQ(levels[15], 0);
  for (int a = 1; a < 15; ++a) {
    EXPECT_NEAR(20 * std::log10(double(levels[a]) / levels[0]), -2.0 * a, 0.001) << a;
  }
}

TEST(Generator, ResetSilencesButKeepsTheUserSwitches) {
  ChipRig rig;
  rig.console.SetChannelEnabled(1, 0);
  rig.Psg({0x8E, 0x0F, 0x90, 0xE6, 0xF0, 0xC3, 0xA1});
  rig.RunCycles(10000);
  EXPECT_GT(rig.console.GetOutput(), 0);
  rig.console.Reset();
  EXPECT_EQ(rig.console.GetLatchedRegister(), 0);
  for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(rig.console.GetAttenuation(channel), 15);
  for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(rig.console.GetPeriod(channel), 0);
  EXPECT_EQ(rig.console.GetNoise(), 0);
  EXPECT_EQ(rig.console.GetNoiseBits(), NoiseRegister::kReset);
  EXPECT_EQ(rig.console.GetOutput(), 0);
  EXPECT_EQ(rig.console.IsChannelEnabled(1), 0);
}

TEST(NoiseRegister, PeriodicPulsesOnceEveryFifteenShifts) {
  // The bit starts at 16 and needs 16 shifts to reach the output.
  NoiseRegister bits(false);
  std::vector<int> ones;
  for (int shift = 1; shift <= 70; ++shift) {
    if (bits.Shift() != 0) ones.push_back(shift);
  }
  ASSERT_EQ(ones.size(), 4u);
  EXPECT_EQ(ones[0], 16);
  for (size_t i = 1; i < ones.size(); ++i) EXPECT_EQ(ones[i] - ones[i - 1], 15);
}

TEST(NoiseRegister, WhiteRepeatsAfter32767ShiftsAndNoSooner) {
  NoiseRegister bits(true);
  for (int i = 0; i < 100; ++i) bits.Shift();  // past the start, into the cycle
  const uint32_t start = bits.Bits();
  std::set<uint32_t> seen;
  for (uint32_t i = 1; i <= NoiseRegister::kWhiteLength; ++i) {
    bits.Shift();
    seen.insert(bits.Bits());
    if (i < NoiseRegister::kWhiteLength) {
      ASSERT_NE(bits.Bits(), start) << i;
    }
  }
  EXPECT_EQ(bits.Bits(), start);
  EXPECT_EQ(seen.size(), NoiseRegister::kWhiteLength);
}

// The counters step every 16 cycles; the noise at shift rate 2 every 128 steps. A fresh
// chip's counter shifts at its first step. A noise write (command or data) starts the
// register afresh; other writes leave it.
TEST(Generator, NoiseWritesRestartTheRegisterAndItShiftsAtItsRate) {
  ChipRig rig;
  rig.Psg(0xE6);  // white, clock / 2048
  NoiseRegister expected(true);
  rig.RunCycles(16);
  expected.Shift();
  EXPECT_EQ(rig.console.GetNoiseBits(), expected.Bits());
  for (int shift = 0; shift < 40; ++shift) {
    rig.RunCycles(2048);
    expected.Shift();
    ASSERT_EQ(rig.console.GetNoiseBits(), expected.Bits()) << shift;
  }
  rig.Psg(0xF0);
  EXPECT_EQ(rig.console.GetNoiseBits(), expected.Bits());
  rig.Psg(0x06);  // data byte to the latched attenuation, not the noise
  EXPECT_EQ(rig.console.GetNoiseBits(), expected.Bits());
  rig.Psg({0xE6, 0x06});
  EXPECT_EQ(rig.console.GetNoiseBits(), NoiseRegister::kReset);
  rig.RunCycles(2048 * 3);
  rig.Psg(0x05);  // the latched register is the noise now: a data byte restarts it too
  EXPECT_EQ(rig.console.GetNoise(), 5);
  EXPECT_EQ(rig.console.GetNoiseBits(), NoiseRegister::kReset);
}

TEST(SoundControls, SwitchesAnswerAsTheUserInterfaceExpects) {
  ChipRig rig;
  SoundControl& control = rig.mix;
  EXPECT_EQ(control.IsSoundAvailable(), 1);
  EXPECT_EQ(control.SetSoundOn(0), 1);
  EXPECT_EQ(rig.mix.IsSoundOn(), 0);
  EXPECT_EQ(control.SetVolumeLevel(-5), 0);
  EXPECT_EQ(rig.mix.GetVolumeLevel(), 0);
  EXPECT_EQ(control.SetVolumeLevel(40), 0);
  EXPECT_EQ(rig.mix.GetVolumeLevel(), 28);
  EXPECT_EQ(control.SetVolumeLevel(3), 28);
  for (int channel = 0; channel < SoundControl::kSwitches; ++channel) {
    EXPECT_EQ(control.SetChannelEnabled(channel, 0), 1) << channel;
    EXPECT_EQ(rig.mix.IsChannelEnabled(channel), 0) << channel;
    EXPECT_EQ(control.SetChannelEnabled(channel, 1), 0) << channel;
  }
  EXPECT_EQ(control.SetChannelEnabled(SoundControl::kSwitches, 1), 0);
  EXPECT_EQ(control.SetChannelEnabled(-1, 1), 0);

  SoundGenerator console;
  Ay8910 module;
  uint32_t counter = 0;
  SoundMix silent(console, module, &counter);
  EXPECT_EQ(silent.IsSoundAvailable(), 0);
}

TEST(GeneratorPorts, AttachRecordsThePortAndReadsFloat) {
  SoundGenerator generator;
  EXPECT_EQ(generator.Attach(0xE0), 1);
  EXPECT_EQ(generator.GetAttachedPort(), 0xE0);
  EXPECT_EQ(generator.ReadPort(0xE0), 0xFF);
}

}  // namespace
