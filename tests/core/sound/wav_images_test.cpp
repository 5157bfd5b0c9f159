// The WAV image against the rules it is made by: header fields and sizes, the square
// wave's levels and half-cycle boundaries.
#include "core/sound/wav/wav_images.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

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
  ASSERT_EQ(image.length, c.size);
  const uint8_t* p = image.bytes;
  EXPECT_EQ(std::string(p, p + 4), "RIFF");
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
                         ::testing::Values(HeaderCase{1500, 11069, 1, 11025, 1, 11025}));

TEST(WavImages, OnlyTheSquareWaveExists) {
  for (const int number : {0, 1499, 1501, 1502, 1503, 1600}) {
    size_t length = 99;
    EXPECT_EQ(FindWavImage(number, &length), nullptr) << number;
    EXPECT_EQ(length, 0u);
  }
}

TEST(WavSquare, HalfCyclesFollowTheBoundaryRuleAndLoopSeamlessly) {
  const std::vector<uint8_t> s = Get(1500).Samples();
  ASSERT_EQ(s.size(), 11025u);
  for (uint32_t k = 0; k < 880; ++k) {
    const uint32_t begin = k * 11025 / 880;
    const uint32_t end = (k + 1) * 11025 / 880;
    ASSERT_TRUE(end - begin == 12 || end - begin == 13) << k;
    for (uint32_t i = begin; i < end; ++i) {
      ASSERT_EQ(s[i], k % 2 == 0 ? 243 : 13) << "half-cycle " << k << " sample " << i;
    }
  }
  // Looping: the last half-cycle is a complete low one and the loop restarts high, so the
  // level changes exactly 880 times around the loop: 440 cycles.
  int changes = 0;
  for (size_t i = 0; i < s.size(); ++i) changes += s[i] != s[(i + 1) % s.size()];
  EXPECT_EQ(changes, 880);
  EXPECT_EQ(s.front(), 243);
  EXPECT_EQ(s.back(), 13);
}

}  // namespace
