// SPDX-License-Identifier: MIT
// The Super Game Module's AY-3-8910: its ports and registers, and its sound as the mix
// makes it at 48 kHz in 10 ms slices (as the headless runner does), measured like an
// instrument would. The expected levels and rates are the chip's (its clock 1,789,772.5 Hz)
// and MAME's recordings of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/sound/ay8910.h"
#include "core/sound/sound_generator.h"
#include "tests/core/sound/audio_measures.h"
#include "tests/core/sound/chip_rig.h"

namespace {

constexpr int kRate = 48000;
constexpr double kClock = 1'789'772.5;

double ToneHz(int period) {
  return kClock / (16.0 * period);
}

double CrossingsPerSecond(const std::vector<int16_t>& s, size_t from = 0) {
  int crossings = 0;
  for (size_t i = from + 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  return crossings * static_cast<double>(kRate) / static_cast<double>(s.size() - from);
}

// Amplitude of the sinusoid at `frequency` (a single DFT bin, Hann-windowed so that slow
// drifts of the high-pass do not leak into it).
double Amplitude(const std::vector<int16_t>& s, double frequency, size_t from = 0) {
  std::complex<double> sum = 0;
  double weights = 0;
  const double length = static_cast<double>(s.size() - from);
  for (size_t n = from; n < s.size(); ++n) {
    const double t = static_cast<double>(n - from);
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / length);
    const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(n) / kRate;
    sum += w * static_cast<double>(s[n]) * std::polar(1.0, -phase);
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

// Cycles a second of a waveform that rises through `threshold` after it was below
// -`threshold`: the band-limited steps' ringing on a level near zero does not count.
double CyclesPerSecond(const std::vector<int16_t>& s, size_t from, int threshold) {
  double first = -1;
  double last = -1;
  int cycles = 0;
  bool below = false;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] < -threshold) below = true;
    if (below && s[i] > threshold) {
      below = false;
      if (first < 0) first = static_cast<double>(i);
      last = static_cast<double>(i);
      ++cycles;
    }
  }
  return cycles < 2 ? 0 : (cycles - 1) * kRate / (last - first);
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

class AyTest : public ::testing::Test {
 protected:
  void Set(int reg, uint8_t value) {
    ay.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
    ay.WritePort(Ay8910::kWritePort, value);
  }
  uint8_t Get(int reg) {
    ay.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
    return ay.ReadPort(Ay8910::kReadPort);
  }
  void SetTone(int channel, int period) {
    Set(2 * channel, static_cast<uint8_t>(period));
    Set(2 * channel + 1, static_cast<uint8_t>(period >> 8));
  }

  std::vector<int16_t> Render(double seconds) { return rig.Render(seconds); }

  ChipRig rig;
  Ay8910& ay = rig.module;
};

// --- Ports and registers ---

TEST_F(AyTest, RegistersReadBackWithTheirUnusedBitsZero) {
  struct Case {
    int reg;
    uint8_t mask;
  };
  // As MAME shows them after FF is written to each.
  constexpr Case kCases[] = {{0, 0xFF},  {1, 0x0F},  {2, 0xFF},  {3, 0x0F}, {4, 0xFF},  {5, 0x0F},
                             {6, 0x1F},  {7, 0xFF},  {8, 0x1F},  {9, 0x1F}, {10, 0x1F}, {11, 0xFF},
                             {12, 0xFF}, {13, 0x0F}, {14, 0xFF}, {15, 0xFF}};
  for (const Case c : kCases) {
    for (const uint8_t value : {uint8_t{0xFF}, uint8_t{0xA5}, uint8_t{0x00}}) {
      Set(c.reg, value);
      EXPECT_EQ(Get(c.reg), value & c.mask) << "R" << c.reg << " <- " << int{value};
    }
  }
  // Each register keeps its own value.
  for (int reg = 0; reg < 16; ++reg) Set(reg, static_cast<uint8_t>(reg + 1));
  for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(Get(reg), (reg + 1) & kCases[reg].mask);
}

TEST_F(AyTest, AnAddressOutsideTheChipSelectsNoRegister) {
  EXPECT_EQ(ay.ReadPort(Ay8910::kReadPort), 0xFF);  // nothing selected since the reset
  Set(1, 0x05);
  ay.WritePort(Ay8910::kAddressPort, 0x11);  // bits 4-7 are the chip's select code
  EXPECT_EQ(ay.GetSelectedRegister(), -1);
  EXPECT_EQ(ay.ReadPort(Ay8910::kReadPort), 0xFF);
  ay.WritePort(Ay8910::kWritePort, 0x0A);
  EXPECT_EQ(Get(1), 0x05);
  // Only 0x52 reads, only 0x50 and 0x51 write.
  EXPECT_EQ(ay.ReadPort(Ay8910::kAddressPort), 0xFF);
  ay.WritePort(Ay8910::kReadPort, 0x07);
  EXPECT_EQ(Get(1), 0x05);
}

TEST_F(AyTest, ResetClearsTheRegistersAndTheSelection) {
  for (int reg = 0; reg < 16; ++reg) Set(reg, 0x0F);
  ay.Reset();
  EXPECT_EQ(ay.ReadPort(Ay8910::kReadPort), 0xFF);
  for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(Get(reg), 0) << "R" << reg;
}

TEST_F(AyTest, WithoutTheModuleThePortsAreABareConsoles) {
  Set(0, 0x42);
  ay.SetPresent(false);
  EXPECT_FALSE(ay.IsPresent());
  EXPECT_EQ(Get(0), 0xFF);
  Set(0, 0x24);
  ay.SetPresent(true);
  EXPECT_EQ(Get(0), 0x00);  // unplugging cleared it; the write while out went nowhere
}

TEST(AyMachine, PortsAreWiredResetAndUnpluggedWithTheModule) {
  ConsoleMachine machine;
  ASSERT_EQ(machine.Initialize(), 1);
  Z80Cpu& cpu = machine.GetCpu();
  cpu.OutputPort(0x50, 7);
  cpu.OutputPort(0x51, 0xB8);
  EXPECT_EQ(cpu.InputPort(0x52), 0xB8);
  EXPECT_EQ(machine.GetAy8910().GetRegister(7), 0xB8);
  machine.Reset();
  EXPECT_EQ(machine.GetAy8910().GetRegister(7), 0x00);
  EXPECT_EQ(cpu.InputPort(0x52), 0xFF);  // no register selected
  // Without the module (taken at the reset) the ports are a bare console's.
  machine.SetSuperGameModule(false);
  machine.Reset();
  cpu.OutputPort(0x50, 7);
  cpu.OutputPort(0x51, 0x3F);
  EXPECT_EQ(cpu.InputPort(0x52), 0xFF);
  EXPECT_EQ(machine.GetAy8910().GetRegister(7), 0x00);
  machine.SetSuperGameModule(true);
  machine.Reset();
  cpu.OutputPort(0x50, 7);
  cpu.OutputPort(0x51, 0x3F);
  EXPECT_EQ(cpu.InputPort(0x52), 0x3F);
}

// --- Sound ---

TEST_F(AyTest, ToneFrequencyIsTheClockOverSixteenTimesThePeriod) {
  struct Case {
    int channel;
    int period;
  };
  for (const Case c : {Case{0, 254}, Case{1, 28}, Case{2, 0x800}, Case{0, 0xFFF}, Case{1, 60}}) {
    ay.Reset();
    SetTone(c.channel, c.period);
    Set(7, static_cast<uint8_t>(0x3F & ~(1 << c.channel)));
    Set(8 + c.channel, 15);
    const std::vector<int16_t> s = Render(1.0);
    const double expected = ToneHz(c.period);
    // Skip the high-pass's settling.
    EXPECT_NEAR(Frequency(s, kRate, kRate / 5), expected, 0.01 * expected)
        << "channel " << c.channel << " period " << c.period;
    EXPECT_GT(Rms(s, kRate / 5), 2000);
  }
}

TEST_F(AyTest, PeriodsAboveHearingGiveAStillLevel) {
  // Periods 0 and 1 flip the output 223,722 times a second, period 4 55,930 times: above
  // half the sample rate a tone is a constant half level, which the output's high-pass
  // turns into silence; nothing may fold back into the audible range.
  for (const int period : {0, 1, 4}) {
    ay.Reset();
    SetTone(0, period);
    Set(7, 0x3E);
    Set(8, 15);
    const std::vector<int16_t> s = Render(1.0);
    EXPECT_LT(Rms(s, kRate / 2), 100) << "period " << period;
  }
  // Programs play samples by writing the volume: over such a tone a volume step moves the
  // output half as far as over a channel whose tone is switched off (always high).
  const auto jump = [&](uint8_t mixer) {
    Set(7, mixer);
    Set(8, 0);
    Render(0.5);
    Set(8, 15);
    const std::vector<int16_t> s = Render(0.01);
    return static_cast<double>(*std::max_element(s.begin(), s.end()));
  };
  SetTone(0, 1);
  const double over = jump(0x3E);
  const double off = jump(0x3F);
  EXPECT_GT(off, 4000);
  EXPECT_NEAR(over / off, 0.5, 0.02);
}

TEST_F(AyTest, VolumeStepsAreTheChipsLogarithmicLevels) {
  SetTone(0, 200);
  Set(7, 0x3E);
  // MAME's recorded levels of the chip, in dB below step 15.
  struct Case {
    uint8_t step;
    double db;
  };
  Set(8, 15);
  const double full = Amplitude(Render(0.5), ToneHz(200), kRate / 5);
  for (const Case c : {Case{14, -2.02}, Case{13, -4.46}, Case{12, -6.51}, Case{10, -11.49},
                       Case{8, -18.60}, Case{7, -20.44}, Case{4, -30.10}, Case{1, -37.39}}) {
    Set(8, c.step);
    const double amplitude = Amplitude(Render(0.5), ToneHz(200), kRate / 5);
    EXPECT_NEAR(Db(amplitude / full), c.db, 0.25) << "step " << int{c.step};
  }
  Set(8, 0);
  Render(0.5);
  for (int16_t v : Render(0.2)) ASSERT_EQ(v, 0);
}

TEST_F(AyTest, NoiseShiftsAtTheNoisePeriod) {
  Set(7, 0x37);  // noise on channel A only
  Set(8, 15);
  // A shift register stepping at f changes its output f / 2 times a second.
  double previous = 0;
  for (const int period : {31, 16, 8}) {
    Set(6, static_cast<uint8_t>(period));
    const std::vector<int16_t> s = Render(1.0);
    const double shiftRate = kClock / (16.0 * period);
    const double changes = CrossingsPerSecond(s, kRate / 5);
    if (period != 8) {
      EXPECT_NEAR(changes, shiftRate / 2, 0.1 * shiftRate / 2) << period;
    }
    EXPECT_GT(changes, previous);  // shorter periods are brighter
    previous = changes;
    EXPECT_GT(Rms(s, kRate / 5), 1500);
  }
}

TEST_F(AyTest, NoiseIsTheSeventeenBitShiftRegister) {
  // At period 1 the register shifts 111,861 times a second and repeats every 2^17 - 1
  // shifts: 1.1717 s, 56,243.3 samples later the sound comes back.
  Set(7, 0x37);
  Set(8, 15);
  Set(6, 1);
  const std::vector<int16_t> s = Render(2.6);
  const auto correlation = [&](size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = kRate / 5; i + lag < s.size() && i < kRate / 5 + 40000; ++i) {
      xy += static_cast<double>(s[i]) * s[i + lag];
      xx += static_cast<double>(s[i]) * s[i];
      yy += static_cast<double>(s[i + lag]) * s[i + lag];
    }
    return xy / std::sqrt(xx * yy);
  };
  EXPECT_GT(correlation(56243), 0.6);
  for (const size_t lag : {1000u, 28121u, 32768u, 56000u}) EXPECT_LT(correlation(lag), 0.2) << lag;
}

// Unheard (here: no output at all), the register still shifts once every noise period, as
// the chip's does, so that noise taken up later goes on where the chip's would be.
TEST(AyNoise, UnheardRegisterShiftsAsTheChips) {
  for (const uint32_t steps : {1u, 2u, 27u, 28u, 29u, 30u, 3733u, 300001u}) {
    uint32_t now = 0;
    Ay8910 chip;
    chip.Connect(&now, nullptr);
    chip.WritePort(Ay8910::kAddressPort, 6);
    chip.WritePort(Ay8910::kWritePort, 1);  // a shift every 2 steps
    now += steps * Ay8910::kCyclesPerTick;
    chip.RunTo(now);
    uint32_t expected = 1;
    for (uint32_t shift = 0; shift < steps / 2; ++shift) {
      expected = expected >> 1 | ((expected ^ expected >> 3) & 1) << 16;
    }
    EXPECT_EQ(chip.GetNoiseShift(), expected) << steps << " steps";
  }
}

TEST_F(AyTest, MixerRegisterSwitchesToneAndNoisePerChannel) {
  constexpr int kPeriod = 448;  // 249.7 Hz
  SetTone(1, kPeriod);
  Set(6, 8);
  Set(9, 15);  // only channel B sounds
  struct Case {
    uint8_t mixer;
    bool tone;
    bool noise;
  };
  // Bits 0-2 switch the tones of A-C off, bits 3-5 their noise; 6-7 are the I/O ports.
  constexpr Case kCases[] = {
      {0x3D, true, false},
      {0x2F, false, true},
      {0x2D, true, true},
      {0x3F, false, false},
      {0x3E, false, false},  // tone A, but A is silent; B's constant level is
                             // not heard
      {0xFD, true, false},   // the port bits change nothing
  };
  for (const Case c : kCases) {
    Set(7, c.mixer);
    Render(0.3);  // the high-pass settles
    const std::vector<int16_t> s = Render(0.5);
    const double tone = Amplitude(s, ToneHz(kPeriod));
    const double changes = CrossingsPerSecond(s);
    const std::string what = "mixer " + std::to_string(c.mixer);
    if (c.tone) {
      EXPECT_GT(tone, 1500) << what;
    } else {
      EXPECT_LT(tone, 150) << what;
    }
    if (c.noise) {
      EXPECT_GT(changes, 2000) << what;
    } else if (c.tone) {
      EXPECT_NEAR(changes, 2 * ToneHz(kPeriod), 10) << what;
    } else {
      EXPECT_LT(Rms(s), 20) << what;
    }
  }
}

// Shape bits: continue, attack, alternate, hold. What a tone's level does in the first
// three envelope cycles.
enum class After { Low, High, Same, Turn };
struct Shape {
  uint8_t shape;
  bool up;      // the first cycle's direction
  After after;  // then: stay at 0, stay at 15, repeat, repeat turning round
};
constexpr Shape kShapes[] = {
    {0x0, false, After::Low}, {0x1, false, After::Low},  {0x2, false, After::Low},
    {0x3, false, After::Low}, {0x4, true, After::Low},   {0x5, true, After::Low},
    {0x6, true, After::Low},  {0x7, true, After::Low},   {0x8, false, After::Same},
    {0x9, false, After::Low}, {0xA, false, After::Turn}, {0xB, false, After::High},
    {0xC, true, After::Same}, {0xD, true, After::High},  {0xE, true, After::Turn},
    {0xF, true, After::Low},
};

// The step the table says the envelope is at, `step` steps after the restart.
int ExpectedStep(const Shape& s, int step) {
  const int inCycle = step % 16;
  const int level = s.up ? inCycle : 15 - inCycle;
  if (step < 16) return level;
  switch (s.after) {
    case After::Low: return 0;
    case After::High: return 15;
    case After::Same: return level;
    case After::Turn: return (step / 16) % 2 == 1 ? 15 - level : level;
  }
  return -1;
}

TEST_F(AyTest, EnvelopeShapesRunTheirCourse) {
  // A 3,995 Hz tone under an envelope of period 2048: a step every 18.3 ms.
  constexpr int kEnvelopePeriod = 2048;
  const double stepSeconds = 16.0 * kEnvelopePeriod / kClock;
  for (const Shape& shape : kShapes) {
    ay.Reset();
    SetTone(0, 28);
    Set(7, 0x3E);
    Set(8, 0x10);
    Set(11, kEnvelopePeriod & 0xFF);
    Set(12, kEnvelopePeriod >> 8);
    Set(13, shape.shape);
    const std::vector<int16_t> s = Render(stepSeconds * 48);
    // The tone's amplitude over 5 ms in the middle of a step, against that at step 15.
    const auto level = [&](int step) {
      const auto middle = static_cast<size_t>((step + 0.5) * stepSeconds * kRate);
      const std::vector<int16_t> part(s.begin() + middle - kRate / 400,
                                      s.begin() + middle + kRate / 400);
      return Amplitude(part, ToneHz(28));
    };
    const double full = level(shape.up ? 15 : 0);
    ASSERT_GT(full, 2500);
    for (const int step : {1, 7, 14, 17, 23, 30, 33, 39, 46}) {
      const double expected = Ay8910::kLevels[ExpectedStep(shape, step)];
      // The high-pass still drifts after a climb: a few percent.
      EXPECT_NEAR(level(step) / full, expected, 0.03)
          << "shape " << int{shape.shape} << " step " << step;
    }
  }
}

TEST_F(AyTest, EnvelopeAsTheWaveformHasItsPeriod) {
  // Tone and noise off, the channel plays the envelope itself: a repeating shape cycles at
  // clock / (256 x period), a turning one at half that.
  struct Case {
    uint8_t shape;
    int period;
    double hz;
    bool rising;  // the saw's slow slope
  };
  for (const Case c :
       {Case{0x8, 64, kClock / (256.0 * 64), false}, Case{0xC, 100, kClock / (256.0 * 100), true},
        Case{0xE, 40, kClock / (512.0 * 40), true}}) {
    ay.Reset();
    Set(7, 0x3F);
    Set(8, 0x10);
    Set(11, static_cast<uint8_t>(c.period));
    Set(12, static_cast<uint8_t>(c.period >> 8));
    Set(13, c.shape);
    const std::vector<int16_t> s = Render(1.5);
    EXPECT_NEAR(CyclesPerSecond(s, kRate / 2, 500), c.hz, 0.01 * c.hz) << "shape " << int{c.shape};
    if (c.shape == 0xE) continue;
    // A saw climbs or falls step by step and jumps back the whole way once a cycle.
    int jump = 0;
    for (size_t i = kRate / 2 + 1; i < s.size(); ++i) {
      if (std::abs(s[i] - s[i - 1]) > std::abs(jump)) jump = s[i] - s[i - 1];
    }
    EXPECT_EQ(jump < 0, c.rising) << "shape " << int{c.shape};
    EXPECT_GT(std::abs(jump), 3500) << "shape " << int{c.shape};
  }
}

TEST_F(AyTest, ModuleToneIsTwiceTheConsoleTone) {
  // MAME gives the module's channel at step 15 twice the swing of the console's tone
  // channel at attenuation 0.
  rig.Psg({0x8E, 0x0F, 0x90});  // period 254: 440.4 Hz
  SetTone(0, 160);              // 699 Hz
  Set(7, 0x3E);
  Set(8, 15);
  const std::vector<int16_t> s = Render(1.0);
  const double console = Amplitude(s, ChipRig::kClock / (32.0 * 254), kRate / 5);
  const double module = Amplitude(s, ToneHz(160), kRate / 5);
  EXPECT_NEAR(module / console, 2.0, 0.04);
}

TEST(AyMachine, SoundSwitchMasterLevelAndSwitchesReachTheChip) {
  ConsoleMachine machine;
  machine.GetSoundMix().SetOutputRate(kRate);
  ASSERT_EQ(machine.Initialize(), 1);
  Ay8910& chip = machine.GetAy8910();
  Z80Cpu& cpu = machine.GetCpu();
  for (const auto& [reg, value] : {std::pair{0, 160}, {1, 0}, {7, 0x3E}, {8, 15}}) {
    cpu.OutputPort(0x50, static_cast<uint8_t>(reg));
    cpu.OutputPort(0x51, static_cast<uint8_t>(value));
  }
  const auto render = [&](double seconds) {
    // The counter runs as the CPU would, with nothing in memory but NOPs... of 0xFF (RST 38):
    // the sound does not care what runs.
    for (int slice = 0; slice < seconds * 100; ++slice)
      machine.Run(ConsoleMachine::kCpuClock / 100);
    std::vector<int16_t> s;
    machine.GetSoundMix().TakeSamples(s);
    return s;
  };
  for (int16_t v : render(0.2)) ASSERT_EQ(v, 0);  // sound starts off, as the console's
  machine.EnableSound(1);
  const double level0 = Amplitude(render(0.5), ToneHz(160), kRate / 10);
  EXPECT_GT(level0, 2500);
  machine.GetSoundControl().SetVolumeLevel(6);
  EXPECT_NEAR(Db(Amplitude(render(0.5), ToneHz(160), kRate / 10) / level0), -6.0, 0.2);
  machine.GetSoundControl().SetVolumeLevel(0);
  machine.EnableSound(0);
  for (int16_t v : render(0.2)) ASSERT_EQ(v, 0);
  machine.EnableSound(1);
  EXPECT_GT(Rms(render(0.2)), 1500);
  // The Sound page's switches: the tones, then the noise (which this channel does not take).
  EXPECT_EQ(machine.GetSoundControl().SetChannelEnabled(SoundControl::kModuleTones, 0), 1);
  render(0.5);
  EXPECT_LT(Rms(render(0.2)), 2);
  EXPECT_EQ(machine.GetSoundControl().SetChannelEnabled(SoundControl::kModuleTones, 1), 0);
  EXPECT_EQ(machine.GetSoundControl().SetChannelEnabled(SoundControl::kModuleNoise, 0), 1);
  EXPECT_GT(Rms(render(0.2)), 1500);
  cpu.OutputPort(0x50, 7);
  cpu.OutputPort(0x51, 0x36);  // A takes the noise too: silenced with it
  render(0.5);
  EXPECT_LT(Rms(render(0.2)), 2);
  machine.GetSoundControl().SetChannelEnabled(SoundControl::kModuleNoise, 1);
  EXPECT_GT(Rms(render(0.2)), 500);
  // Unplugged, the chip falls silent (once the DC blocker has let go).
  chip.SetPresent(false);
  render(0.8);
  for (int16_t v : render(0.2)) ASSERT_EQ(v, 0);
}

}  // namespace
