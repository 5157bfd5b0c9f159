// Opening the output, building the voices from the WAV images, filling them, playing with
// recovery from lost memory, and releasing them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/sound/sound_generator.h"
#include "tests/core/sound/fake_audio.h"

namespace {

std::vector<uint8_t> ResourceData(int number) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(SoundGenerator::FindWaveResource(number, nullptr, &data, &size)) << number;
  return data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(data, data + size);
}

uint16_t Format16(const std::vector<uint8_t>& format, size_t offset) {
  return static_cast<uint16_t>(format[offset] | (format[offset + 1] << 8));
}

// What each voice is built from, in creation order: three square waves, three levels, the
// periodic and the white noise.
std::vector<SoundGenerator::VoiceSource> ExpectedSources() {
  SoundGenerator::VoiceSource tone;
  EXPECT_TRUE(SoundGenerator::ToneSource(&tone));
  const SoundGenerator::VoiceSource level = SoundGenerator::LevelSource();
  return {tone,
          tone,
          tone,
          level,
          level,
          level,
          SoundGenerator::NoiseSource(false),
          SoundGenerator::NoiseSource(true)};
}

std::vector<uint8_t> Bytes(const uint8_t* data, uint32_t count) {
  return data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(data, data + count);
}

TEST(SoundOpen, BuildsEightVoicesFromTheirSourcesOnce) {
  FakeAudioOutput output;
  SoundGenerator generator;
  generator.SetAudioOutput(&output);
  ASSERT_EQ(generator.Open(), 1);
  EXPECT_EQ(generator.IsSoundAvailable(), 1);
  EXPECT_EQ(generator.IsSetupDone(), 1);
  ASSERT_EQ(output.voices.size(), 8u);

  const std::vector<SoundGenerator::VoiceSource> sources = ExpectedSources();
  const uint16_t bits[] = {8, 8, 8, 16, 16, 16, 16, 16};
  for (int i = 0; i < 8; ++i) {
    const FakeVoice& voice = *output.voices[i];
    EXPECT_EQ(voice.description.size, 20u);
    EXPECT_EQ(voice.description.flags, 0xE2u);
    EXPECT_EQ(voice.description.reserved, 0u);
    EXPECT_EQ(voice.description.waveFormatBytes, 16u);
    EXPECT_EQ(voice.format, Bytes(sources[i].format, sources[i].formatBytes)) << i;
    EXPECT_EQ(Format16(voice.format, 0), 1) << i;  // PCM
    EXPECT_EQ(Format16(voice.format, 2), 1) << i;  // mono
    EXPECT_EQ(Format16(voice.format, 14), bits[i]) << i;
    EXPECT_EQ(voice.memory, Bytes(sources[i].data, sources[i].bytes)) << i;
    EXPECT_FALSE(voice.playing) << i;
  }
  EXPECT_EQ(output.voices[0]->memory, ResourceData(1500));
  // Independent voices.
  EXPECT_NE(output.voices[0]->memory.data(), output.voices[1]->memory.data());
  EXPECT_EQ(generator.GetChannelVoice(0), output.voices[0]);
  EXPECT_EQ(generator.GetChannelVoice(3), output.voices[6]);

  EXPECT_EQ(generator.Open(), 1);
  EXPECT_EQ(output.opens, 1);
  EXPECT_EQ(output.creates, 8);
}

TEST(SoundOpen, VoiceCreationFailureFailsOpen) {
  // Index of the failing creation, and how many creations are attempted in all: the two
  // noise voices are both attempted before failing.
  struct Case {
    int failAt;
    bool lockFails;
    int attempted;
  };
  for (const Case c : {Case{0, false, 1}, Case{2, false, 3}, Case{3, false, 4}, Case{5, false, 6},
                       Case{6, false, 8}, Case{7, false, 8}, Case{0, true, 1}, Case{4, true, 5},
                       Case{6, true, 8}}) {
    FakeAudioOutput output;
    if (c.lockFails) {
      output.lockFailsAt = c.failAt;
    } else {
      output.failCreateAt = c.failAt;
    }
    {
      SoundGenerator generator;
      generator.SetAudioOutput(&output);
      EXPECT_EQ(generator.Open(), 0) << c.failAt;
      EXPECT_EQ(generator.IsSoundAvailable(), 0);
      EXPECT_EQ(generator.IsSetupDone(), 0);
      EXPECT_EQ(output.creates, c.attempted) << c.failAt;
      // Voices stay silent: no voice operation runs without voices ready.
      generator.SetSoundOn(1);
      generator.WritePort(0xE0, 0x90);
      generator.WritePort(0xE0, 0xE4);
      EXPECT_EQ(generator.PlayVoice(0, 5), 0);
      for (size_t i = 0; i < output.voices.size(); ++i) {
        // The voice that could not be filled is gone already.
        if (c.lockFails && static_cast<int>(i) == c.failAt) continue;
        EXPECT_EQ(output.voices[i]->plays, 0);
      }
      if (c.lockFails) {
        // The unfillable voice was released at once.
        ASSERT_FALSE(output.log.empty());
        const char* names[] = {"tone0", "", "", "", "level1", "", "periodic"};
        EXPECT_EQ(output.log.front(), "release " + std::string(names[c.failAt]));
      }
    }
  }
}

TEST(SoundDestruction, ReleasesTonesThenLevelsThenNoiseVoices) {
  FakeAudioOutput output;
  {
    SoundGenerator generator;
    generator.SetAudioOutput(&output);
    ASSERT_EQ(generator.Open(), 1);
    generator.WritePort(0xE0, 0xE4);  // channel 3 plays the white noise
  }
  EXPECT_EQ(output.log,
            (std::vector<std::string>{"release tone0", "release tone1", "release tone2",
                                      "release level0", "release level1", "release level2",
                                      "release periodic", "release white"}));
}

TEST(SoundFillVoice, CopiesIntoOneOrTwoPartsAndRefusesMissingInput) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const uint32_t split : {0u, 1u, 100u, 299u}) {
    FakeVoice voice;
    voice.memory.assign(data.size(), 0);
    voice.lockSplit = split;
    EXPECT_EQ(SoundGenerator::FillVoice(&voice, data.data(), 300), 1) << split;
    EXPECT_EQ(voice.memory, data) << split;
    EXPECT_EQ(voice.unlocks, 1);
  }
  FakeVoice voice;
  voice.memory.assign(10, 0);
  EXPECT_EQ(SoundGenerator::FillVoice(nullptr, data.data(), 10), 0);
  EXPECT_EQ(SoundGenerator::FillVoice(&voice, nullptr, 10), 0);
  EXPECT_EQ(SoundGenerator::FillVoice(&voice, data.data(), 0), 0);
  voice.lockFails = true;
  EXPECT_EQ(SoundGenerator::FillVoice(&voice, data.data(), 10), 0);
  EXPECT_EQ(voice.unlocks, 0);
}

TEST(SoundFindWaveResource, KnowsOnlyTheSquareWave) {
  const uint8_t* format = nullptr;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_TRUE(SoundGenerator::FindWaveResource(1500, &format, &data, &size));
  EXPECT_NE(format, nullptr);
  EXPECT_EQ(size, 11025u);
  for (const int number : {0, 1499, 1501, 1502, -1500}) {
    data = reinterpret_cast<const uint8_t*>(&number);
    size = 77;
    EXPECT_FALSE(SoundGenerator::FindWaveResource(number, nullptr, &data, &size)) << number;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
}

class PlayVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.SetAudioOutput(&output);
    ASSERT_EQ(generator.Open(), 1);
    // Current settings the recovery must re-apply: channel 1 at period 254, attenuation
    // 3, master level 2; noise at attenuation 5.
    generator.SetVolumeLevel(2);
    for (uint8_t b : {0xAE, 0x0F, 0xB3, 0xF5}) generator.WritePort(0xE0, b);
  }
  FakeAudioOutput output;
  SoundGenerator generator;
};

struct RecoveryCase {
  const char* name;
  int channel;
  std::vector<int32_t> playResults;
  std::vector<int32_t> restoreResults;
  int32_t result;
  int plays;
  int restores;
  bool refilled;
};

class PlayVoiceRecoveryTest : public PlayVoiceTest,
                              public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(PlayVoiceRecoveryTest, RestoresRefillsAndRetries) {
  const RecoveryCase& c = GetParam();
  FakeVoice& voice = *static_cast<FakeVoice*>(generator.GetChannelVoice(c.channel));
  voice.playResults.assign(c.playResults.begin(), c.playResults.end());
  voice.restoreResults.assign(c.restoreResults.begin(), c.restoreResults.end());
  voice.volume = 1;  // stale values the recovery must overwrite
  voice.rate = 1;
  const std::vector<uint8_t> contents = voice.memory;

  EXPECT_EQ(generator.PlayVoice(c.channel, 5), c.result);
  EXPECT_EQ(voice.plays, c.plays);
  EXPECT_EQ(voice.restores, c.restores);
  if (c.refilled) {
    EXPECT_EQ(voice.memory, contents);
    EXPECT_EQ(voice.volume, c.channel == 3 ? -1000 - 200 : -600 - 200);
    EXPECT_EQ(voice.rate, c.channel == 3 ? 27965u : 11000u);
  }
}

constexpr int32_t kLost = kVoiceBufferLost;

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayVoiceRecoveryTest,
    ::testing::Values(
        RecoveryCase{"PlaysAtOnce", 1, {}, {}, 0, 1, 0, false},
        RecoveryCase{"LostOnce", 1, {kLost}, {}, 0, 2, 2, true},
        RecoveryCase{"LostOnceNoise", 3, {kLost}, {}, 0, 2, 2, true},
        RecoveryCase{"LostFourTimes", 1, {kLost, kLost, kLost, kLost}, {}, 0, 5, 8, true},
        // Still lost after the last attempt: silent, and reported so.
        RecoveryCase{"AttemptsUsedUp", 1, std::vector<int32_t>(9, kLost), {}, kLost, 5, 10, true},
        RecoveryCase{"OtherFailure", 1, {kVoiceFailed}, {}, kVoiceFailed, 1, 0, false},
        RecoveryCase{"RestoreFails", 1, {kLost}, {kVoiceFailed}, kVoiceFailed, 1, 1, false},
        RecoveryCase{"RestoreAnswersPositive", 1, {kLost}, {1}, 1, 1, 1, false},
        RecoveryCase{"ReloadRestoreFails", 1, {kLost}, {0, kVoiceFailed}, kLost, 1, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayVoiceTest, ReloadFillFailureReportsLost) {
  FakeVoice& voice = *output.voices[0];
  voice.playResults = {kLost};
  voice.lockFails = true;
  EXPECT_EQ(generator.PlayVoice(0, 5), kLost);
  EXPECT_EQ(voice.plays, 1);
}

TEST_F(PlayVoiceTest, LostVoicesAreRefilledFromTheirOwnSources) {
  // The white noise on channel 3 and the level on channel 0.
  for (uint8_t b : {0xE4, 0x90, 0x81, 0x00}) generator.WritePort(0xE0, b);
  FakeVoice& white = *output.voices[7];
  FakeVoice& level = *output.voices[3];
  ASSERT_EQ(generator.GetChannelVoice(3), &white);
  ASSERT_EQ(generator.GetChannelVoice(0), &level);
  white.playResults = {kLost};
  level.playResults = {kLost};
  generator.SetSoundOn(1);
  EXPECT_TRUE(white.playing);
  EXPECT_TRUE(level.playing);
  const SoundGenerator::VoiceSource noise = SoundGenerator::NoiseSource(true);
  const SoundGenerator::VoiceSource steady = SoundGenerator::LevelSource();
  EXPECT_EQ(white.memory, Bytes(noise.data, noise.bytes));
  EXPECT_EQ(level.memory, Bytes(steady.data, steady.bytes));
  EXPECT_EQ(level.volume, -200);
}

TEST_F(PlayVoiceTest, SoundOnRecoversEveryLostVoiceWithItsSettings) {
  const auto voice = [&](int channel) {
    return static_cast<FakeVoice*>(generator.GetChannelVoice(channel));
  };
  for (int i = 0; i < 4; ++i) voice(i)->playResults = {kLost, kLost};
  generator.SetSoundOn(1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(voice(i)->playing) << i;
    EXPECT_EQ(voice(i)->plays, 3) << i;
  }
  EXPECT_EQ(output.voices[1]->rate, 11000u);
  EXPECT_EQ(output.voices[1]->volume, -800);
}

}  // namespace
