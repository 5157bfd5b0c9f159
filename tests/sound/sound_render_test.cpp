// The generator driven through its port as a game would, rendered offline by the mixer at
// 48 kHz in emulated-slice steps, and measured like an instrument would.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_generator.h"

namespace {

constexpr int kRate = 48000;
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

  void Write(std::initializer_list<uint8_t> bytes) {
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

TEST_F(RenderTest, RefusedRateKeepsThePitch) {
  Write({0x8E, 0x0F, 0x90, 0x81, 0x00});  // period 1 asks for 2796075 samples per second
  EXPECT_NEAR(ZeroCrossings(Render(1.0)), 2 * kTone254, 2);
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

TEST_F(RenderTest, NoiseSwitchChangesTheNoise) {
  Write({0xF0});
  const double quiet = Rms(Render(1.0));
  EXPECT_GT(quiet, 1000);
  Write({0xE4});  // noise voice 1: loud steady white noise
  const std::vector<int16_t> loud = Render(1.0);
  // The images' levels are about 66 and 20 (of 128); resampling treats both alike.
  EXPECT_NEAR(Rms(loud) / quiet, 66.0 / 20.0, 0.3);
  Write({0xE0});
  EXPECT_NEAR(Rms(Render(1.0)), quiet, 0.05 * quiet);
}

}  // namespace
