// The generator driven through its port as a game would, rendered offline by the mixer at
// 48 kHz in emulated-slice steps, and measured like an instrument would.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "core/sound/mixer.h"
#include "core/sound/noise_register.h"
#include "core/sound/sound_generator.h"
#include "tests/core/sound/spectrum.h"

namespace {

constexpr int kRate = 48000;
constexpr double kClock = 3579545.0;
constexpr size_t kFftFrames = 65536;  // 1.37 s
// Square-wave voice: 128 +- 115 in 8 bits, 440 cycles per 11025 samples.
constexpr double kSquareAmplitude = 115.0 / 128.0 * 32767.0;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.SetAudioOutput(&mixer);
    ASSERT_EQ(generator.Open(), 1);
    ASSERT_EQ(generator.IsSoundAvailable(), 1);
    generator.SetSoundOn(1);
  }

  void Write(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) generator.WritePort(0xE0, b);
  }

  // One 10 ms emulated slice after another, as the headless runner renders.
  std::vector<int16_t> Render(double seconds) {
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate));
    for (size_t at = 0; at < out.size(); at += kRate / 100) {
      mixer.Render(out.data() + at, std::min<size_t>(kRate / 100, out.size() - at));
    }
    return out;
  }

  static double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
  }

  static int ZeroCrossings(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings;
  }

  // Amplitude of the sinusoid at `frequency` (a single DFT bin).
  static double Amplitude(const std::vector<int16_t>& s, double frequency) {
    std::complex<double> sum = 0;
    for (size_t n = 0; n < s.size(); ++n) {
      const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(n) / kRate;
      sum += static_cast<double>(s[n]) * std::polar(1.0, -phase);
    }
    return 2 * std::abs(sum) / static_cast<double>(s.size());
  }

  Mixer mixer{kRate};  // outlives the generator's voices
  SoundGenerator generator;
};

// Period 254 gives a rate of 11000 samples per second; the voice's 440 cycles per 11025
// samples then sound at 440 * 11000 / 11025 Hz.
constexpr double kTone254 = 440.0 * 11000.0 / 11025.0;

TEST_F(RenderTest, Period254AtFullVolumeIsA440HzSquare) {
  Write({0x8E, 0x0F, 0x90});
  const std::vector<int16_t> s = Render(1.0);
  EXPECT_NEAR(ZeroCrossings(s), 2 * kTone254, 2);
  // A square of amplitude A has a fundamental of 4A/pi; linear interpolation costs a
  // fraction of a percent at this frequency.
  EXPECT_NEAR(Amplitude(s, kTone254), 4 / std::numbers::pi * kSquareAmplitude,
              0.015 * 4 / std::numbers::pi * kSquareAmplitude);
  EXPECT_LT(Amplitude(s, 2 * kTone254), 0.02 * kSquareAmplitude);  // no even harmonic
  EXPECT_NEAR(*std::max_element(s.begin(), s.end()), kSquareAmplitude, 1);
  EXPECT_NEAR(*std::min_element(s.begin(), s.end()), -kSquareAmplitude, 1);
}

TEST_F(RenderTest, OtherChannelsPlayTheirOwnPitch) {
  Write({0xAF, 0x1F, 0xB0});  // channel 1, period 511: 218 Hz in whole hertz
  const std::vector<int16_t> s = Render(1.0);
  const double tone = 218.0 * 25.0 * 440.0 / 11025.0;
  EXPECT_NEAR(ZeroCrossings(s), 2 * tone, 2);
}

TEST_F(RenderTest, SilenceIsDigitalSilence) {
  for (int16_t v : Render(0.2)) ASSERT_EQ(v, 0);  // after reset every channel is at 15
  Write({0x8E, 0x0F, 0x90});
  EXPECT_GT(Rms(Render(0.1)), 1000);
  Write({0x9F});
  for (int16_t v : Render(0.2)) ASSERT_EQ(v, 0);
  Write({0x90});
  generator.SetSoundOn(0);
  for (int16_t v : Render(0.2)) ASSERT_EQ(v, 0);
}

// Tones over the whole period range: the strongest component is the chip's frequency
// (the voice's whole-hertz rate costs under 1%), up to the highest the 48 kHz output
// carries; shorter periods are a steady level that follows the volume.
TEST_F(RenderTest, TonePeriodsFromZeroTo1023) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t period;  // 1024 for 0
  };
  const Case tones[] = {{{0x80, 0x00}, 1024},
                        {{0x8F, 0x3F}, 1023},
                        {{0x8E, 0x0F}, 254},
                        {{0x86, 0x00}, 6},
                        {{0x85, 0x00}, 5}};
  for (const Case& c : tones) {
    const double hz = kClock / (32.0 * c.period);
    SCOPED_TRACE(hz);
    Write(c.bytes);
    Write({0x90});
    const std::vector<int16_t> s = Render(1.5);
    const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
    EXPECT_NEAR(spectrum.Peak(20, 24000), hz, 0.01 * hz);
    Write({0x9F});
  }
  for (const uint8_t n : {1, 2, 3, 4}) {
    SCOPED_TRACE(int(n));
    Write({0x8E, 0x0F, 0x90});  // a tone first: the level replaces it
    Render(0.1);
    Write({static_cast<uint8_t>(0x80 | n), 0x00});
    std::vector<int16_t> s = Render(0.1);
    for (int16_t v : s) ASSERT_NEAR(v, kSquareAmplitude, 1);
    Write({0x92});
    s = Render(0.1);
    for (int16_t v : s) ASSERT_NEAR(v, kSquareAmplitude * std::pow(10, -4 / 20.0), 1);
  }
}

TEST_F(RenderTest, PeriodCommandThenAttenuationCommandSilencesChannel0) {
  Write({0x8E, 0x0F, 0x90});
  EXPECT_GT(Rms(Render(0.1)), 10000);
  Write({0x8A, 0x9F});
  for (int16_t v : Render(0.2)) ASSERT_EQ(v, 0);
}

TEST_F(RenderTest, AttenuationAndMasterLevelLowerTheLevelInDecibels) {
  Write({0x8E, 0x0F, 0x90});
  const double full = Rms(Render(1.0));
  // Interpolation turns each of the 880 level changes per 11025 source samples into a
  // one-sample ramp, whose mean square is a third of the plateau's.
  const double expected = kSquareAmplitude * std::sqrt(1 - 880.0 / 11025.0 * (2.0 / 3.0));
  EXPECT_NEAR(full, expected, 0.002 * expected);
  struct Case {
    uint8_t attenuation;
    int level;
  };
  for (const Case c : {Case{0, 6}, Case{0, 1}, Case{5, 0}, Case{3, 4}, Case{14, 28}}) {
    generator.SetVolumeLevel(c.level);
    Write({static_cast<uint8_t>(0x90 | c.attenuation)});
    const double db = 20 * std::log10(Rms(Render(1.0)) / full);
    // 0.1 dB allows for 16-bit rounding of the -56 dB square (an amplitude of 47).
    EXPECT_NEAR(db, -(2.0 * c.attenuation + c.level), 0.1) << int(c.attenuation) << " " << c.level;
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

class NoiseRenderTest : public RenderTest, public ::testing::WithParamInterface<NoiseCase> {};

// Periodic noise is a buzz at a fifteenth of the shift rate; both kinds have the chip's
// spectral shape up to the shift rate.
TEST_P(NoiseRenderTest, SpectrumFollowsTheShiftRate) {
  const NoiseCase& c = GetParam();
  const bool white = (c.noise & SoundGenerator::kWhiteNoise) != 0;
  Write({static_cast<uint8_t>(0xC0 | (c.period2 & 0x0F)), static_cast<uint8_t>(c.period2 >> 4),
         c.noise, 0xF0});
  const std::vector<int16_t> s = Render(1.5);
  const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
  if (white) {
    EXPECT_LT(spectrum.Peak(20, 24000), c.shiftHz);
  } else {
    // The pulse's first harmonics are within a fraction of a decibel of each other.
    EXPECT_NEAR(spectrum.Fundamental(20, 24000), c.shiftHz / 15, 0.02 * c.shiftHz / 15);
    const double peak = spectrum.Peak(20, 24000) / (c.shiftHz / 15);
    EXPECT_NEAR(peak, std::round(peak), 0.02 * std::round(peak));
  }
  // Up to the shift rate the output shapes the spectrum like the chip's; above it the
  // mixer's interpolation rounds the edges and takes some of the highest.
  const double top = std::min(c.shiftHz, 20000.0);
  const double ideal = IdealCentroid(white, c.shiftHz, 20, top);
  EXPECT_NEAR(spectrum.Centroid(20, top), ideal, 0.05 * ideal);
  const double full = IdealCentroid(white, c.shiftHz, 20, 20000);
  EXPECT_GT(spectrum.Centroid(20, 20000), 0.6 * full);
  EXPECT_LT(spectrum.Centroid(20, 20000), 1.05 * full);
}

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

TEST_F(RenderTest, WhiteNoiseAtRate0IsBrighterThanAtRate2) {
  double centroid[2];
  for (const int i : {0, 1}) {
    Write({static_cast<uint8_t>(i == 0 ? 0xE4 : 0xE6), 0xF0});
    const std::vector<int16_t> s = Render(1.5);
    centroid[i] = Spectrum(s.data() + kRate / 10, kFftFrames, kRate).Centroid(20, 20000);
  }
  EXPECT_GT(centroid[0], 2 * centroid[1]);
}

// At shift rate 3 the buzz of periodic noise follows every change of channel 2's period.
TEST_F(RenderTest, ShiftRate3FollowsChannel2WhileTheNoisePlays) {
  Write({0xC4, 0x01, 0xE3, 0xF0});  // channel 2 at period 20, silent
  for (const uint16_t period : {20, 40, 13}) {
    Write({static_cast<uint8_t>(0xC0 | (period & 0x0F)), static_cast<uint8_t>(period >> 4)});
    const std::vector<int16_t> s = Render(1.5);
    const double hz = kClock / (32.0 * period) / 15;
    const Spectrum spectrum(s.data() + kRate / 10, kFftFrames, kRate);
    EXPECT_NEAR(spectrum.Fundamental(20, 24000), hz, 0.02 * hz) << period;
  }
}

// The register's bits, one per shift, are what sounds; a noise write starts them over,
// whether a command or a data byte, and other writes do not.
TEST_F(RenderTest, NoiseWritesRestartThePattern) {
  Write({0xE6, 0xF0});  // white noise at clock / 2048: 27.46 frames per shift
  const std::vector<int16_t> first = Render(0.3);
  const double framesPerShift = kRate / (SoundGenerator::NoiseRate(6, 0) / 4.0);
  NoiseRegister bits(true);
  bits.Shift();
  bits.Shift();  // the two shifts the register's low bits delay it
  for (int shift = 0; shift < 300; ++shift) {
    const auto middle = static_cast<size_t>((shift + 0.5) * framesPerShift);
    ASSERT_EQ(first[middle] > 0, bits.Output() != 0) << shift;
    bits.Shift();
  }
  Render(0.123);
  Write({0xE6});
  EXPECT_EQ(Render(0.3), first);
  Render(0.05);
  Write({0x06});  // data byte to the latched noise register
  EXPECT_EQ(Render(0.3), first);
  Render(0.05);
  Write({0xF0});
  EXPECT_NE(Render(0.3), first);
}

}  // namespace
