// The noise register's sequences and the voices built from them.
#include "core/sound/noise_register.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/sound/sound_generator.h"

namespace {

std::vector<int> Outputs(bool white, size_t count) {
  NoiseRegister bits(white);
  std::vector<int> out{bits.Output()};
  while (out.size() < count) out.push_back(bits.Shift());
  return out;
}

TEST(NoiseRegister, PeriodicPulsesOnceEveryFifteenShifts) {
  const std::vector<int> s = Outputs(false, 100);
  std::vector<int> pulses;
  for (size_t k = 0; k < s.size(); ++k) {
    if (s[k] != 0) pulses.push_back(static_cast<int>(k));
  }
  // The reset bit is 16 shifts from the output.
  EXPECT_EQ(pulses, (std::vector<int>{16, 31, 46, 61, 76, 91}));
}

TEST(NoiseRegister, WhiteRepeatsAfter32767ShiftsAndNoSooner) {
  constexpr size_t kLength = NoiseRegister::kWhiteLength;
  const std::vector<int> s = Outputs(true, 2 * kLength + 2);
  const auto repeatsAfter = [&](size_t period) {
    for (size_t k = 2; k + period < s.size(); ++k) {
      if (s[k] != s[k + period]) return false;
    }
    return true;
  };
  EXPECT_TRUE(repeatsAfter(kLength));
  // 32767 = 7 * 31 * 151: no shorter period divides it.
  for (const size_t shorter : {kLength / 7, kLength / 31, kLength / 151}) {
    EXPECT_FALSE(repeatsAfter(shorter)) << shorter;
  }
  int ones = 0;
  for (size_t k = 2; k < 2 + kLength; ++k) ones += s[k];
  EXPECT_EQ(ones, 16384);
}

std::vector<int16_t> Samples(const SoundGenerator::VoiceSource& source) {
  std::vector<int16_t> out;
  for (uint32_t i = 0; i + 1 < source.bytes; i += 2) {
    out.push_back(static_cast<int16_t>(source.data[i] | (source.data[i + 1] << 8)));
  }
  return out;
}

uint32_t Rate(const SoundGenerator::VoiceSource& source) {
  const uint8_t* f = source.format;
  return f[4] | (f[5] << 8) | (f[6] << 16) | (static_cast<uint32_t>(f[7]) << 24);
}

// Played from the start, a noise voice gives the register's output after a reset, held
// for four samples per shift, less the two shifts that the register's low bits hold it back.
TEST(NoiseVoices, LoopTheRegistersOutputFromARestartWithoutDc) {
  struct Case {
    bool white;
    size_t shifts;
    int16_t on, off;
  };
  for (const Case c : {Case{false, 15, 32760, -2340}, Case{true, 32767, 29440, -29440}}) {
    SCOPED_TRACE(c.white);
    const SoundGenerator::VoiceSource source = SoundGenerator::NoiseSource(c.white);
    EXPECT_EQ(Rate(source), SoundGenerator::NoiseRate(c.white ? 4 : 0, 0));
    const std::vector<int16_t> samples = Samples(source);
    ASSERT_EQ(samples.size(), 4 * c.shifts);
    const std::vector<int> s = Outputs(c.white, 3 * c.shifts + 2);
    double sum = 0;
    for (size_t k = 0; k < samples.size(); ++k) {
      sum += samples[k];
      // Around the loop: the loop's shift j stands for shifts j, j + n, j + 2n.
      for (const size_t shift : {k / 4, k / 4 + c.shifts, k / 4 + 2 * c.shifts}) {
        ASSERT_EQ(samples[k], s[shift + 2] != 0 ? c.on : c.off) << k << " " << shift;
      }
    }
    EXPECT_LT(std::abs(sum / static_cast<double>(samples.size())), 1.0);
  }
}

TEST(NoiseVoices, LevelVoiceIsTheSquaresHighLevel) {
  const std::vector<int16_t> level = Samples(SoundGenerator::LevelSource());
  EXPECT_EQ(level, std::vector<int16_t>{115 * 256});  // 243 of the 8-bit square
}

}  // namespace
