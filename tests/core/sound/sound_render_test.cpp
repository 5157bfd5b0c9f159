// SPDX-License-Identifier: MIT
// The console's chip driven through its port as a game would, its sound as the mix makes
// it at 48 kHz in 10 ms slices, measured like an instrument would: against what a square
// wave and the chip's noise are, not against our own earlier output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/sound/band_limited_buffer.h"
#include "core/sound/sound_levels.h"
#include "tests/core/sound/audio_measures.h"
#include "tests/core/sound/chip_rig.h"
#include "tests/core/sound/spectrum.h"

namespace {

constexpr int kRate = ChipRig::kRate;
constexpr double kClock = ChipRig::kClock;
constexpr size_t kFftFrames = 65536;  // 1.37 s
// A channel at attenuation 0: from 0 to this, in 16-bit steps; the DC blocker centres it.
constexpr double kChannelSwing = sound_levels::kConsoleChannelSamples;

double ToneHz(double period) {
  return kClock / (32.0 * period);
}

// Amplitude of the sinusoid at `frequency` (a single DFT bin, Hann-windowed so that the
// neighbouring harmonics and the DC blocker's drift do not leak into it).
double Amplitude(const std::vector<int16_t>& s, double frequency, size_t from = 0) {
  std::complex<double> sum = 0;
  double weights = 0;
  const double length = static_cast<double>(s.size() - from);
  for (size_t n = from; n < s.size(); ++n) {
    const double w =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n - from) / length);
    const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(n) / kRate;
    sum += w * static_cast<double>(s[n]) * std::polar(1.0, -phase);
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

double Db(double ratio) {
  return 20 * std::log10(ratio);
}

struct SquareCase {
  uint16_t period;  // 0 is 0x400
};

class SquareTest : public ::testing::TestWithParam<SquareCase> {};

// A square wave has the odd harmonics at 1/n of the fundamental and no even ones (its two
// halves are equally long). Up to 16 kHz the band-limited output keeps them; the even
// ones stay below what 16-bit rounding leaves.
TEST_P(SquareTest, HarmonicsAreASquaresUpTo16KHz) {
  const uint16_t n = GetParam().period;
  ChipRig rig;
  rig.Psg({static_cast<uint8_t>(0x80 | (n & 0x0F)), static_cast<uint8_t>(n >> 4), 0x90});
  const std::vector<int16_t> s = rig.Render(1.0);
  const double f = ToneHz(n == 0 ? 0x400 : n);
  const double fundamental = Amplitude(s, f, kRate / 4);
  EXPECT_NEAR(fundamental, 4 / std::numbers::pi * kChannelSwing / 2, 0.02 * kChannelSwing);
  for (int k = 2; k <= 15 && k * f < 16000; ++k) {
    const double db = Db(Amplitude(s, k * f, kRate / 4) / fundamental);
    if (k % 2 == 1) {
      EXPECT_NEAR(db, Db(1.0 / k), 2.0) << "harmonic " << k;
    } else {
      EXPECT_LT(db, -50) << "harmonic " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Periods, SquareTest,
                         ::testing::Values(SquareCase{0x0FE}, SquareCase{0}, SquareCase{0x3FF},
                                           SquareCase{0x047}, SquareCase{0x01C}),
                         [](const auto& info) {
                           return "Period" + std::to_string(info.param.period);
                         });

// How a low tone sounds: the spectrum's centroid at period 0 is
// the square's, not a rounded-off sine's.
TEST(Render, LowestToneKeepsItsBrightness) {
  ChipRig rig;
  rig.Psg({0x80, 0x00, 0x90});
  const std::vector<int16_t> s = rig.Render(1.6);
  const Spectrum spectrum(s.data() + kRate / 5, kFftFrames, kRate);
  // An ideal 109.2 Hz square's odd harmonics at 1/n, up to 5 kHz: about 290 Hz.
  double weighted = 0;
  double total = 0;
  for (int k = 1; k * ToneHz(0x400) < 5000; k += 2) {
    weighted += k * ToneHz(0x400) / (k * k);
    total += 1.0 / (k * k);
  }
  EXPECT_NEAR(spectrum.Centroid(20, 5000), weighted / total, 0.05 * weighted / total);
}

// Tones over the whole period range: the strongest component is the chip's frequency, up
// to the highest the 48 kHz output carries; shorter periods are a steady half level
// (which the DC blocker takes out) whose volume writes move the output half as far.
TEST(Render, TonePeriodsFromZeroTo1023) {
  for (const uint32_t period : {1024u, 1023u, 254u, 6u, 5u}) {
    SCOPED_TRACE(period);
    ChipRig rig;
    rig.Psg({static_cast<uint8_t>(0x80 | (period & 0x0F)),
             static_cast<uint8_t>((period >> 4) & 0x3F), 0x90});
    const std::vector<int16_t> s = rig.Render(1.5);
    const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
    EXPECT_NEAR(spectrum.Peak(20, 24000), ToneHz(period), 0.002 * ToneHz(period));
  }
  for (const uint8_t n : {1, 2, 3, 4}) {
    SCOPED_TRACE(int(n));
    ChipRig rig;
    rig.Psg({static_cast<uint8_t>(0x80 | n), 0x00, 0x9F});
    rig.Render(0.5);
    rig.Psg(0x90);
    // Past the step's ringing, before the DC blocker has taken much back.
    std::vector<int16_t> s = rig.Render(0.01);
    EXPECT_NEAR(s[BandLimitedBuffer::kTaps], kChannelSwing / 2, 0.02 * kChannelSwing);
    s = rig.Render(1.5);
    EXPECT_LT(Rms(s, s.size() - kRate / 4), 2);  // the DC blocker has let go
  }
}

TEST(Render, AttenuationAndMasterLevelLowerTheLevelInDecibels) {
  ChipRig rig;
  rig.Psg({0x8E, 0x0F, 0x90});
  const double full = Amplitude(rig.Render(1.0), ToneHz(254), kRate / 4);
  struct Case {
    uint8_t attenuation;
    int level;
  };
  for (const Case c : {Case{0, 6}, Case{0, 1}, Case{5, 0}, Case{3, 4}, Case{10, 8}}) {
    rig.mix.SetVolumeLevel(c.level);
    rig.Psg(static_cast<uint8_t>(0x90 | c.attenuation));
    const double db = Db(Amplitude(rig.Render(1.0), ToneHz(254), kRate / 4) / full);
    EXPECT_NEAR(db, -(2.0 * c.attenuation + c.level), 0.1) << int(c.attenuation) << " " << c.level;
  }
}

TEST(Render, SilenceIsDigitalSilence) {
  ChipRig rig;
  for (int16_t v : rig.Render(0.2)) ASSERT_EQ(v, 0);
  rig.Psg({0x8E, 0x0F, 0x90});
  rig.mix.SetSoundOn(0);
  for (int16_t v : rig.Render(0.2)) ASSERT_EQ(v, 0);
  rig.mix.SetSoundOn(1);
  EXPECT_GT(Rms(rig.Render(0.2)), 1000);
  rig.Psg({0x8A, 0x9F});  // a period command, then channel 0's attenuation command
  rig.Render(1.0);
  for (int16_t v : rig.Render(0.2)) ASSERT_EQ(v, 0);
}

// A write takes effect at its cycle: a channel at a steady level switched on and, 100
// cycles later, off again makes a pulse of 100 cycles' area where the writes were, not at
// a slice's end.
TEST(Render, WritesTakeEffectAtTheirCycle) {
  for (const uint32_t at : {1000u, 1037u, 20000u, 30789u}) {
    SCOPED_TRACE(at);
    ChipRig rig;
    rig.Psg({0x81, 0x00});  // period 1: a steady half level
    std::vector<int16_t> s = rig.RunCycles(at);
    rig.Psg(0x90);
    const std::vector<int16_t> during = rig.RunCycles(100);
    rig.Psg(0x9F);
    const std::vector<int16_t> after = rig.RunCycles(ChipRig::kClock / 100 - at - 100);
    s.insert(s.end(), during.begin(), during.end());
    s.insert(s.end(), after.begin(), after.end());
    // The sample index is the pulse's centre, BandLimitedBuffer::kLatency samples on.
    const double cyclesPerSample = kClock / kRate;
    const double centre = (at + 50) / cyclesPerSample + BandLimitedBuffer::kLatency;
    // Over its own few samples only: the DC blocker takes the pulse's area back after it.
    double area = 0;
    double moment = 0;
    for (auto i = static_cast<size_t>(centre) - 12; i < static_cast<size_t>(centre) + 12; ++i) {
      area += s[i];
      moment += s[i] * static_cast<double>(i);
    }
    EXPECT_NEAR(area, kChannelSwing / 2 * 100 / cyclesPerSample, 0.04 * kChannelSwing);
    EXPECT_NEAR(moment / area, centre, 0.1);
  }
}

// All seven channels at full volume, in phase, at any master level: the mix keeps
// headroom for their sum, the band-limited steps' ringing and the DC blocker's swing
// below zero when everything stops at once.
TEST(Render, SevenChannelsAtFullVolumeReachNoRail) {
  for (const int level : {0, 1, 6, 28}) {
    SCOPED_TRACE(level);
    for (const bool steady : {false, true}) {
      ChipRig rig;
      rig.mix.SetVolumeLevel(level);
      // The same period everywhere (or a steady level), the noise on its own channel.
      const uint8_t low = steady ? 1 : 0x0E;
      const uint8_t high = steady ? 0 : 0x0F;
      rig.Psg({static_cast<uint8_t>(0x80 | low), high, static_cast<uint8_t>(0xA0 | low), high,
               static_cast<uint8_t>(0xC0 | low), high, 0xE4});
      for (int ch = 0; ch < 3; ++ch) rig.AyTone(ch, steady ? 1 : 0x1FC);
      // Tones on and noise off: a tone channel swings its whole level; or neither: the
      // channel plays its level itself.
      rig.Ay(7, steady ? 0x3F : 0x38);
      rig.Render(0.5);
      // All at once, after a long silence: the highest the DC blocker lets through.
      rig.Psg({0x90, 0xB0, 0xD0, 0xF0});
      for (int ch = 0; ch < 3; ++ch) rig.Ay(8 + ch, 15);
      std::vector<int16_t> s = rig.Render(1.0);
      rig.Psg({0x9F, 0xBF, 0xDF, 0xFF});
      for (int ch = 0; ch < 3; ++ch) rig.Ay(8 + ch, 0);
      const std::vector<int16_t> after = rig.Render(0.5);
      s.insert(s.end(), after.begin(), after.end());
      const auto [lowest, highest] = std::minmax_element(s.begin(), s.end());
      EXPECT_GT(*lowest, -32768 * 0.97);
      EXPECT_LT(*highest, 32767 * 0.97);
      if (level == 0 && steady) {
        EXPECT_GT(*highest, 32767 * 0.5);  // loud, not merely quiet
      }
    }
  }
}

// Ideal spectra of the chip's noise, whose output holds each bit for one shift: a white
// sequence has the power of sinc^2(f / shift rate); the periodic one lines at multiples of
// a fifteenth of the shift rate with the same envelope.
double Sinc2(double x) {
  if (x == 0) return 1;
  const double v = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return v * v;
}

double IdealCentroid(bool white, double shiftHz, double from, double to) {
  double weighted = 0, total = 0;
  const double step = white ? 1.0 : shiftHz / 15;
  for (double f = white ? from : step; f <= to; f += step) {
    if (f < from) continue;
    weighted += f * Sinc2(f / shiftHz);
    total += Sinc2(f / shiftHz);
  }
  return weighted / total;
}

struct NoiseCase {
  const char* name;
  uint8_t noise;
  uint16_t period2;  // channel 2, silent, for shift rate 3
  double shiftHz;
};

class NoiseRenderTest : public ::testing::TestWithParam<NoiseCase> {};

// Periodic noise is a buzz at a fifteenth of the shift rate; both kinds have the chip's
// spectral shape up to 20 kHz, the highest shift rates' included.
TEST_P(NoiseRenderTest, SpectrumFollowsTheShiftRate) {
  const NoiseCase& c = GetParam();
  const bool white = (c.noise & SoundGenerator::kWhiteNoise) != 0;
  ChipRig rig;
  rig.Psg({static_cast<uint8_t>(0xC0 | (c.period2 & 0x0F)), static_cast<uint8_t>(c.period2 >> 4),
           c.noise, 0xF0});
  const std::vector<int16_t> s = rig.Render(1.5);
  const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
  if (white) {
    EXPECT_LT(spectrum.Peak(20, 24000), c.shiftHz);
  } else {
    // The pulse's first harmonics are within a fraction of a decibel of each other.
    EXPECT_NEAR(spectrum.Fundamental(20, 24000), c.shiftHz / 15, 0.02 * c.shiftHz / 15);
    const double peak = spectrum.Peak(20, 24000) / (c.shiftHz / 15);
    EXPECT_NEAR(peak, std::round(peak), 0.02 * std::round(peak));
  }
  const double top = std::min(c.shiftHz, 20000.0);
  const double ideal = IdealCentroid(white, c.shiftHz, 20, top);
  EXPECT_NEAR(spectrum.Centroid(20, top), ideal, 0.05 * ideal);
  const double full = IdealCentroid(white, c.shiftHz, 20, 20000);
  EXPECT_NEAR(spectrum.Centroid(20, 20000), full, 0.05 * full);
}

// Rate 3 shifts every two periods of channel 2, one of its cycles.
INSTANTIATE_TEST_SUITE_P(Rates, NoiseRenderTest,
                         ::testing::Values(NoiseCase{"PeriodicRate0", 0xE0, 0, kClock / 512},
                                           NoiseCase{"PeriodicRate1", 0xE1, 0, kClock / 1024},
                                           NoiseCase{"PeriodicRate2", 0xE2, 0, kClock / 2048},
                                           NoiseCase{"PeriodicRate3", 0xE3, 20, kClock / (32 * 20)},
                                           NoiseCase{"PeriodicRate3Period1", 0xE3, 1, kClock / 32},
                                           NoiseCase{"WhiteRate0", 0xE4, 0, kClock / 512},
                                           NoiseCase{"WhiteRate1", 0xE5, 0, kClock / 1024},
                                           NoiseCase{"WhiteRate2", 0xE6, 0, kClock / 2048},
                                           NoiseCase{"WhiteRate3", 0xE7, 8, kClock / (32 * 8)}),
                         [](const auto& info) { return std::string(info.param.name); });

// At shift rate 3 the buzz of periodic noise follows every change of channel 2's period.
TEST(Render, ShiftRate3FollowsChannel2WhileTheNoisePlays) {
  ChipRig rig;
  rig.Psg({0xC4, 0x01, 0xE3, 0xF0});  // channel 2 at period 20, silent
  for (const uint16_t period : {20, 40, 13}) {
    rig.Psg({static_cast<uint8_t>(0xC0 | (period & 0x0F)), static_cast<uint8_t>(period >> 4)});
    const std::vector<int16_t> s = rig.Render(1.5);
    const double hz = ToneHz(period) / 15;
    const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
    EXPECT_NEAR(spectrum.Fundamental(20, 24000), hz, 0.02 * hz) << period;
  }
}

// The user's channel switches silence a channel from the moment they change.
TEST(Render, ChannelSwitchesSilenceTheirChannel) {
  ChipRig rig;
  rig.Psg({0x8E, 0x0F, 0x90, 0xE4, 0xF0});
  rig.Render(0.3);
  const double both = Rms(rig.Render(0.5));
  EXPECT_EQ(rig.mix.SetChannelEnabled(3, 0), 1);
  rig.Render(0.3);
  const std::vector<int16_t> tone = rig.Render(0.5);
  EXPECT_LT(Rms(tone), both);
  EXPECT_GT(Amplitude(tone, ToneHz(254)), 0.95 * 4 / std::numbers::pi * kChannelSwing / 2);
  rig.mix.SetChannelEnabled(0, 0);
  rig.Render(1.0);
  EXPECT_LT(Rms(rig.Render(0.3)), 2);
}

}  // namespace
