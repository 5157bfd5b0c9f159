// The three WAV images against the rules they are made by: header fields and sizes, the
// square wave's levels and half-cycle boundaries, the noise images' ranges and levels.
#include "resources/wav/wav_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Checks three built-in one-second sounds byte by byte against the rules that define them. Each
// test fetches an image by number, and the sample tests then drop its 44-byte header and look at
// the rest as unsigned 8-bit samples centred on 128. The header is read field by field as
// little-endian numbers, the square wave is compared sample by sample, and the noise is judged by
// its range, distribution and level. The noise limits are statistical, so new noise made by the
// same rules should still fit them.
uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A view that does not own the image bytes. Samples copies what follows the header, so it needs a
// found image of at least 44 bytes.
struct Image {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  std::vector<uint8_t> Samples() const { return {bytes + 44, bytes + length}; }
};

Image Get(int number) {
  Image image;
  image.bytes = FindWavImage(number, &image.length);
  return image;
}

// Callers subtract 128 first, so that silence counts as 0. The list must not be empty, as the sum
// is divided by its size.
double Rms(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v * v;
  return std::sqrt(sum / static_cast<double>(values.size()));
}

struct HeaderCase {
  int number;
  size_t size;
  uint32_t channels;
  uint32_t byteRate;
  uint32_t blockAlign;
  uint32_t dataBytes;
};

class WavHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WavHeaderTest, IsOnePcmFormatChunkAndOneDataChunk) {
  const HeaderCase& c = GetParam();
  const Image image = Get(c.number);
  ASSERT_NE(image.bytes, nullptr);
  // The exact size is asserted before any field is read, so the fixed offsets below stay inside
  // the image.
  ASSERT_EQ(image.length, c.size);
  const uint8_t* p = image.bytes;
  EXPECT_EQ(std::string(p, p + 4), "RIFF");
  // The RIFF size leaves out its own eight leading bytes: 11069 - 8 = 11061.
  EXPECT_EQ(Le(p + 4, 4), c.size - 8);
  EXPECT_EQ(std::string(p + 8, p + 16), "WAVEfmt ");
  EXPECT_EQ(Le(p + 16, 4), 16u);
  EXPECT_EQ(Le(p + 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(p + 22, 2), c.channels);
  EXPECT_EQ(Le(p + 24, 4), 11025u);
  EXPECT_EQ(Le(p + 28, 4), c.byteRate);
  EXPECT_EQ(Le(p + 32, 2), c.blockAlign);
  EXPECT_EQ(Le(p + 34, 2), 8u);
  EXPECT_EQ(std::string(p + 36, p + 40), "data");
  EXPECT_EQ(Le(p + 40, 4), c.dataBytes);
  EXPECT_EQ(44 + c.dataBytes, c.size);            // nothing after the data
  EXPECT_EQ(c.dataBytes / c.blockAlign, 11025u);  // one second
}

INSTANTIATE_TEST_SUITE_P(Images, WavHeaderTest,
                         ::testing::Values(HeaderCase{1500, 11069, 1, 11025, 1, 11025},
                                           HeaderCase{1501, 22094, 2, 22050, 2, 22050},
                                           HeaderCase{1502, 11069, 1, 11025, 1, 11025}));

TEST(WavImages, OnlyTheThreeNumbersExist) {
  for (const int number : {0, 1499, 1503, 1600}) {
    // Starts at a value other than 0 so that the check below proves the lookup wrote to it.
    size_t length = 99;
    EXPECT_EQ(FindWavImage(number, &length), nullptr) << number;
    EXPECT_EQ(length, 0u);
  }
}

TEST(WavSquare, HalfCyclesFollowTheBoundaryRuleAndLoopSeamlessly) {
  const std::vector<uint8_t> s = Get(1500).Samples();
  ASSERT_EQ(s.size(), 11025u);
  for (uint32_t k = 0; k < 880; ++k) {
    // 11025 / 880 is about 12.53, so whole-number division mixes lengths of 12 and 13: half-cycle
    // 0 covers samples 0 to 11, half-cycle 1 covers 12 to 24.
    const uint32_t begin = k * 11025 / 880;
    const uint32_t end = (k + 1) * 11025 / 880;
    ASSERT_TRUE(end - begin == 12 || end - begin == 13) << k;
    for (uint32_t i = begin; i < end; ++i) {
      // The levels are 128 + 115 and 128 - 115.
      ASSERT_EQ(s[i], k % 2 == 0 ? 243 : 13) << "half-cycle " << k << " sample " << i;
    }
  }
  // Looping: the last half-cycle is a complete low one and the loop restarts high, so the
  // level changes exactly 880 times around the loop: 440 cycles.
  int changes = 0;
  // The modulo compares the last sample with the first, which adds the change at the loop point to
  // the 879 inside.
  for (size_t i = 0; i < s.size(); ++i) changes += s[i] != s[(i + 1) % s.size()];
  EXPECT_EQ(changes, 880);
  EXPECT_EQ(s.front(), 243);
  EXPECT_EQ(s.back(), 13);
}

TEST(WavPulsedNoise, StereoNoiseUnderAFiftyHertzSineSquaredEnvelope) {
  const std::vector<uint8_t> raw = Get(1501).Samples();
  ASSERT_EQ(raw.size(), 22050u);
  std::vector<double> v;
  for (size_t f = 0; f < 11025; ++f) {
    ASSERT_EQ(raw[2 * f], raw[2 * f + 1]) << f;  // both channels carry the same sample
    v.push_back(static_cast<double>(raw[2 * f]) - 128.0);
  }
  EXPECT_EQ(v[0], 0.0);  // the first period starts at silence
  double peak = 0;
  double edge = 0, middle = 0;
  int edgeCount = 0, middleCount = 0;
  int inner = 0, outer = 0;  // uniform amplitude: half the normalised values within +-0.5
  for (size_t i = 0; i < v.size(); ++i) {
    // 11025 / 50 is 220.5 samples per envelope period, and the squared sine rises and falls once
    // in that span.
    const double s = std::sin(std::numbers::pi * static_cast<double>(i) / 220.5);
    const double envelope = 57.0 * s * s;
    // The extra 0.5 allows for rounding to whole sample values.
    ASSERT_LE(std::fabs(v[i]), envelope + 0.5) << i;
    peak = std::max(peak, std::fabs(v[i]));
    const double phase = std::fmod(static_cast<double>(i), 220.5) / 220.5;
    // Compares the quarter of each period around its silent point with the quarter around its
    // peak.
    if (phase < 0.125 || phase > 0.875) {
      edge += std::fabs(v[i]);
      ++edgeCount;
    } else if (phase > 0.375 && phase < 0.625) {
      middle += std::fabs(v[i]);
      ++middleCount;
    }
    // Only loud stretches are counted, where rounding by up to 0.5 barely shifts the ratio.
    if (envelope > 40) (std::fabs(v[i]) / envelope < 0.5 ? inner : outer)++;
  }
  EXPECT_GE(peak, 54);
  EXPECT_LE(peak, 57);
  EXPECT_GT(middle / middleCount, 6 * (edge / edgeCount));
  EXPECT_NEAR(static_cast<double>(inner) / (inner + outer), 0.5, 0.05);
  EXPECT_NEAR(Rms(v), 20.0, 1.5);
}

TEST(WavWhiteNoise, UniformOverItsRangeAndSteady) {
  const std::vector<uint8_t> raw = Get(1502).Samples();
  ASSERT_EQ(raw.size(), 11025u);
  std::vector<double> v;
  int quarters[4] = {};
  for (uint8_t b : raw) {
    ASSERT_GE(b, 14);
    ASSERT_LE(b, 242);
    v.push_back(static_cast<double>(b) - 128.0);
    // The range 14 to 242 holds 229 values. The largest gives 228 * 4 / 229 = 3, the last quarter.
    quarters[std::min((b - 14) * 4 / 229, 3)]++;
  }
  EXPECT_LE(*std::min_element(raw.begin(), raw.end()), 16);
  EXPECT_GE(*std::max_element(raw.begin(), raw.end()), 240);
  for (int q : quarters) EXPECT_NEAR(q / 11025.0, 0.25, 0.02);
  double mean = 0;
  for (double x : v) mean += x;
  EXPECT_NEAR(mean / static_cast<double>(v.size()), 0.0, 2.0);
  // Uniform noise reaching 114 either side of the centre has an RMS of 114 / sqrt(3), about 65.8.
  EXPECT_NEAR(Rms(v), 66.0, 1.5);
  // Steady: every tenth of a second has the same level. White: neighbours uncorrelated.
  for (size_t part = 0; part < 10; ++part) {
    // Ten slices of 1102 samples cover 11020, so the last five samples are left out.
    const std::vector<double> slice(v.begin() + static_cast<long>(part * 1102),
                                    v.begin() + static_cast<long>((part + 1) * 1102));
    EXPECT_NEAR(Rms(slice), 66.0, 4.0) << part;
  }
  double lag = 0, energy = 0;
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    lag += v[i] * v[i + 1];
    energy += v[i] * v[i];
  }
  // This ratio is near 1 when neighbours move together and near 0 when they are unrelated.
  EXPECT_LT(std::fabs(lag / energy), 0.05);
}

}  // namespace
