// Register decoding, channel state and the SoundControl switches, against scripted voices.
#include "sound/sound_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/sound/fake_audio.h"

namespace {

// Feeds command bytes to a SoundGenerator and reads the effect in two places: the generator's
// getters and the scripted voices it drives. The shared fixture opens the generator on a fake
// output, which leaves five voices: three tones, then two noise voices that take turns behind
// channel 3. Written bytes reach both the channel state and the voices even while sound is off,
// but a voice plays only with sound on and its channel enabled. The output must be set before
// Open, because that call obtains the voices the helpers index. The closing tests cover a
// generator without a usable output and the port functions.
class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.SetAudioOutput(&output);
    ASSERT_EQ(generator.Open(), 1);
    ASSERT_EQ(output.voices.size(), 5u);
  }

  // Bytes go in one at a time and in order. A period command and its data byte may be split over
  // two calls, since the generator holds the first byte in between.
  void Write(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) generator.WritePort(0xFF, b);
  }
  FakeVoice& Tone(int channel) { return *output.voices[channel]; }
  // The index is 0 or 1 and picks one of channel 3's two voices; it is not a channel number.
  FakeVoice& Noise(int index) { return *output.voices[3 + index]; }
  // Sums over all five voices, so a total of zero shows that no voice was started, not just the
  // one a test looks at.
  int TotalPlays() const {
    int plays = 0;
    for (const FakeVoice* v : output.voices) plays += v->plays;
    return plays;
  }

  // Members are destroyed in reverse order of declaration, so this one has to stay above the
  // generator.
  FakeAudioOutput output;  // outlives the generator's voices
  SoundGenerator generator;
};

// One byte sequence and the resulting state of the one channel it addresses. An attenuation of 15
// is what a freshly opened generator holds, so it also marks rows that send no attenuation
// command.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int channel;
  uint16_t period;
  uint32_t rate;  // 0 = no rate set
  uint8_t attenuation;
  bool pending;
};

class DecodeTest : public GeneratorTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, SetsChannelStateAndTouchesOnlyItsVoice) {
  const DecodeCase& c = GetParam();
  Write(c.bytes);
  EXPECT_EQ(generator.IsPending(), c.pending);
  // Channel 3 is noise and has no period, so its row's period is not compared.
  if (c.channel < 3) {
    EXPECT_EQ(generator.GetPeriod(c.channel), c.period);
  }
  EXPECT_EQ(generator.GetAttenuation(c.channel), c.attenuation);
  FakeVoice& voice = *output.voices[c.channel];
  EXPECT_EQ(voice.rate, c.rate);
  // Rows with 15 never set a volume, so there is nothing to compare. In the others the master
  // level is still 0 and the table value arrives unreduced.
  if (c.attenuation != 15) {
    EXPECT_EQ(voice.volume, SoundGenerator::kAttenuationVolume[c.attenuation]);
  }
  // Counting calls instead of comparing values also catches a call that sets a voice to what it
  // already had.
  for (int other = 0; other < 5; ++other) {
    if (other == c.channel) continue;
    EXPECT_EQ(output.voices[other]->frequencyCalls, 0) << other;
    EXPECT_EQ(output.voices[other]->volumeCalls, 0) << other;
  }
}

// The first byte gives the period's low four bits and the second its upper six: {0x80, 0x1A} is
// 0x1A0 = 416, {0x85, 0xE3} is 0x235. The nonzero rates equal the whole part of 111843 / period,
// times 25; for 416 that is 268 * 25 = 6700.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(
        DecodeCase{"Period416", {0x80, 0x1A}, 0, 416, 6700, 15, false},
        DecodeCase{"Period254", {0x8E, 0x0F}, 0, 254, 11000, 15, false},
        DecodeCase{"SecondByteWithBit7IsData", {0x80, 0x9F}, 0, 496, 5625, 15, false},
        DecodeCase{"SecondByteLooksLikeNoise", {0x85, 0xE3}, 0, 0x235, 4925, 15, false},
        DecodeCase{"Channel1Period", {0xA5, 0x3F}, 1, 1013, 2750, 15, false},
        DecodeCase{"Channel2LongestPeriod", {0xCF, 0xFF}, 2, 1023, 2725, 15, false},
        DecodeCase{"PeriodOneAsComputed", {0x81, 0x00}, 0, 1, 2796075, 15, false},
        DecodeCase{"PeriodZeroKeepsRate", {0x80, 0x00}, 0, 0, 0, 15, false},
        DecodeCase{"FirstByteAloneChangesNothing", {0xC7}, 2, 0, 0, 15, true},
        DecodeCase{"FirstByteWithoutBit7", {0x0E, 0x0F}, 0, 254, 11000, 15, false},
        DecodeCase{"LowAttenuationCommandWithoutBit7", {0x10}, 0, 0, 0, 0, false},
        DecodeCase{"Attenuation0", {0x9A}, 0, 0, 0, 10, false},
        DecodeCase{"Attenuation1", {0xB3}, 1, 0, 0, 3, false},
        DecodeCase{"Attenuation2", {0xD7}, 2, 0, 0, 7, false},
        DecodeCase{"NoiseAttenuation", {0xF1}, 3, 0, 0, 1, false},
        DecodeCase{"LastPeriodWins", {0x81, 0x01, 0x8E, 0x0F}, 0, 254, 11000, 15, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratorTest, PendingPeriodRemembersChannelAndLatchedByte) {
  Write({0xA9});
  EXPECT_TRUE(generator.IsPending());
  EXPECT_EQ(generator.GetPendingChannel(), 1);
  EXPECT_EQ(generator.GetLatchedByte(), 0xA9);
  Write({0x9F});  // data for channel 1, not an attenuation of channel 0
  EXPECT_FALSE(generator.IsPending());
  EXPECT_EQ(generator.GetLatchedByte(), 0);
  // The low six bits of 0x9F are 0x1F, and 0x1F << 4 | 9 is 0x1F9.
  EXPECT_EQ(generator.GetPeriod(1), 0x1F9);
  EXPECT_EQ(generator.GetAttenuation(0), 15);
  EXPECT_EQ(Tone(0).volumeCalls, 0);
}

TEST_F(GeneratorTest, AttenuationWriteSilenceIsTheFloorNotThirtyDecibels) {
  // Each step below 15 is worth 200 units, so 15 would come to -3000 if it followed the same line.
  Write({0x9F});
  EXPECT_EQ(Tone(0).volume, -10000);
}

struct LevelCase {
  uint8_t attenuation;
  int level;
  int32_t volume;
};

class MasterLevelTest : public GeneratorTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MasterLevelTest, VolumeIsTableMinusLevelFlooredAtSilence) {
  const LevelCase& c = GetParam();
  generator.SetVolumeLevel(c.level);
  for (int channel = 0; channel < 4; ++channel) {
    // Bits 5 and 6 select the channel and the low four bits hold the attenuation: channel 3 with
    // attenuation 14 is 0xFE.
    Write({static_cast<uint8_t>(0x90 | (channel << 5) | c.attenuation)});
    EXPECT_EQ(output.voices[channel]->volume, c.volume) << channel;
  }
}

// Volume is -200 per attenuation step and -100 per level: attenuation 5 at level 3 gives -1000 -
// 300 = -1300. Attenuation 15 stays at -10000 whatever the level.
INSTANTIATE_TEST_SUITE_P(Table, MasterLevelTest,
                         ::testing::Values(LevelCase{0, 0, 0}, LevelCase{0, 28, -2800},
                                           LevelCase{14, 0, -2800}, LevelCase{14, 28, -5600},
                                           LevelCase{5, 3, -1300}, LevelCase{1, 28, -3000},
                                           LevelCase{15, 0, -10000}, LevelCase{15, 28, -10000}));

TEST_F(GeneratorTest, VolumeLevelIsClampedAndReturnsThePrevious) {
  struct Step {
    int level;
    int returned;
    int stored;
  };
  // The steps depend on their order, as each returned value is what the step before stored. 40 is
  // cut to 28, which the next call then returns.
  for (const Step& s : {Step{-5, 0, 0}, Step{40, 0, 28}, Step{13, 28, 13}, Step{0, 13, 0}}) {
    EXPECT_EQ(generator.SetVolumeLevel(s.level), s.returned) << s.level;
    EXPECT_EQ(generator.GetVolumeLevel(), s.stored) << s.level;
  }
}

TEST_F(GeneratorTest, VolumeLevelChangeReappliesPlayingChannels) {
  generator.SetSoundOn(1);
  // Attenuation 2 on channel 0 and 0 on channel 3, so the two voices must end 400 apart after the
  // level change.
  Write({0x92, 0xF0});
  generator.SetVolumeLevel(10);
  EXPECT_EQ(Tone(0).volume, -400 - 1000);
  EXPECT_EQ(Noise(0).volume, -1000);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_TRUE(Noise(0).playing);
}

TEST_F(GeneratorTest, PeriodRatesAndOutOfRangeChannels) {
  struct RateCase {
    uint32_t period;
    uint32_t rate;
  };
  // Called directly, a period of 0 gets the same rate as 1. Through the port, a period of 0 sets
  // no rate at all.
  for (const RateCase& c : {RateCase{254, 11000}, RateCase{1023, 2725}, RateCase{416, 6700},
                            RateCase{1, 2796075}, RateCase{0, 2796075}}) {
    generator.ApplyPeriod(0, c.period);
    EXPECT_EQ(Tone(0).rate, c.rate) << c.period;
  }
  generator.ApplyPeriod(3, 254);  // the noise channel has no period
  generator.ApplyPeriod(-1, 254);
  generator.ApplyAttenuation(4, 0);
  generator.ApplyAttenuation(-1, 0);
  generator.StartChannel(-1);
  generator.StartChannel(4);
  generator.StopChannel(-2);
  // Nothing has turned sound on, and none of these calls names a valid channel or voice, so the
  // play count below must still be zero.
  EXPECT_EQ(generator.PlayVoice(7, 5), 0);
  EXPECT_EQ(generator.GetPeriod(-1), 0);
  EXPECT_EQ(Noise(0).frequencyCalls, 0);
  EXPECT_EQ(Noise(0).volumeCalls, 0);
  EXPECT_EQ(TotalPlays(), 0);
}

TEST_F(GeneratorTest, SoundOnStartsEnabledChannelsSilentAndOffStopsThem) {
  EXPECT_EQ(TotalPlays(), 0);  // opening plays nothing
  // The result is not the previous state: it is 1 for switching on, for a repeat and for switching
  // off.
  EXPECT_EQ(generator.SetSoundOn(1), 1);
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_TRUE(output.voices[channel]->playing) << channel;
    EXPECT_EQ(output.voices[channel]->volume, -10000) << channel;
    EXPECT_EQ(output.voices[channel]->frequencyCalls, 0) << channel;  // period 0
  }
  EXPECT_FALSE(Noise(1).playing);
  EXPECT_EQ(generator.SetSoundOn(5), 1);  // already on: nothing restarts
  EXPECT_EQ(TotalPlays(), 4);
  EXPECT_EQ(generator.SetSoundOn(0), 1);
  for (int channel = 0; channel < 4; ++channel) EXPECT_FALSE(output.voices[channel]->playing);
}

TEST_F(GeneratorTest, WritesWhileSoundIsOffReachTheVoicesAndSoundOnUsesThem) {
  generator.SetChannelEnabled(2, 0);
  // In order: channel 0 gets period 254 and attenuation 3, then channel 2 gets period 0x101 = 257
  // and attenuation 5. Channel 2 is disabled, yet its voice still takes both values.
  Write({0x8E, 0x0F, 0x93, 0xC1, 0x10, 0xD5});
  EXPECT_EQ(Tone(0).rate, 11000u);
  EXPECT_EQ(Tone(0).volume, -600);
  EXPECT_EQ(Tone(2).volume, -1000);
  EXPECT_EQ(Tone(2).rate, 10875u);  // period 257
  EXPECT_EQ(TotalPlays(), 0);
  generator.SetSoundOn(1);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_EQ(Tone(0).rate, 11000u);
  EXPECT_EQ(Tone(0).volume, -600);
  EXPECT_TRUE(Tone(1).playing);
  EXPECT_FALSE(Tone(2).playing);
  EXPECT_TRUE(Noise(0).playing);
}

TEST_F(GeneratorTest, ResetSilencesAndRestartsButKeepsTheUserSwitches) {
  generator.SetSoundOn(1);
  generator.SetVolumeLevel(4);
  generator.SetChannelEnabled(1, 0);
  // The closing 0xC3 leaves a period command for channel 2 half finished, so Reset has a pending
  // byte to drop. 0xE4 moves channel 3 to noise voice 1.
  Write({0x8E, 0x0F, 0x90, 0xE4, 0xF0, 0xC3});
  const int stopsBefore = Tone(0).stops;
  generator.Reset();
  EXPECT_FALSE(generator.IsPending());
  EXPECT_EQ(generator.GetLatchedByte(), 0);
  for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(generator.GetAttenuation(channel), 15);
  for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(generator.GetPeriod(channel), 0);
  EXPECT_EQ(generator.GetNoiseSelector(), 0);
  EXPECT_EQ(generator.GetNoiseChangeKey(), 0);
  EXPECT_EQ(generator.GetVolumeLevel(), 4);
  EXPECT_EQ(generator.IsSoundOn(), 1);
  EXPECT_EQ(generator.IsChannelEnabled(1), 0);
  EXPECT_EQ(Tone(0).stops, stopsBefore + 1);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_EQ(Tone(0).volume, -10000);
  EXPECT_EQ(Tone(0).rate, 11000u);  // period 0 leaves the rate
  EXPECT_FALSE(Tone(1).playing);
  // The current noise voice is not reset.
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(1));
  EXPECT_TRUE(Noise(1).playing);
}

TEST_F(GeneratorTest, ResetWithSoundOffPlaysNothing) {
  Write({0x90});
  generator.Reset();
  EXPECT_EQ(TotalPlays(), 0);
  EXPECT_EQ(Tone(0).volume, 0);  // not re-applied while stopped
}

TEST_F(GeneratorTest, NoiseControlSwitchesVoicesOnSelectorOrKeyChange) {
  generator.SetSoundOn(1);
  Write({0xF2});
  struct Step {
    uint8_t value;
    int current;    // noise voice index channel 3 plays afterwards
    bool switched;  // the old voice was stopped and the new one played
  };
  // Order matters, because each write is compared with the selector and key left by the one
  // before. Going from 0xE4 to 0xE5 changes only bit 0 and does not switch; 0xE6 changes bit 1 and
  // does.
  const Step steps[] = {
      {0xE1, 0, false},  // s = 0, k = 0 as stored after reset
      {0xE2, 0, true},   // the key changed
      {0xE2, 0, false},  // repeated
      {0xE4, 1, true},  {0xE5, 1, false}, {0xE6, 1, true},
      {0xE0, 0, true},  {0x60, 0, false},  // bit 7 is not examined
  };
  for (const Step& s : steps) {
    // The counts are taken before the write because a key change can stop and replay the same
    // voice, which the playing flag alone would not show.
    const int playsBefore = Noise(s.current).plays;
    const int stops = Noise(0).stops + Noise(1).stops;
    Write({s.value});
    EXPECT_EQ(generator.GetChannelVoice(3), &Noise(s.current)) << int(s.value);
    EXPECT_EQ(Noise(s.current).plays, playsBefore + (s.switched ? 1 : 0)) << int(s.value);
    EXPECT_EQ(Noise(0).stops + Noise(1).stops, stops + (s.switched ? 1 : 0)) << int(s.value);
    EXPECT_TRUE(Noise(s.current).playing);
    EXPECT_FALSE(Noise(1 - s.current).playing);
    EXPECT_EQ(Noise(s.current).volume, -400);
  }
}

TEST_F(GeneratorTest, NoiseSwitchStaysSilentWhenChannelDisabledOrSoundOff) {
  generator.SetSoundOn(1);
  generator.SetChannelEnabled(3, 0);
  // 0xE4 selects noise voice 1 while the channel is disabled. The choice is kept, so enabling the
  // channel later starts voice 1 and not voice 0.
  Write({0xF0, 0xE4});
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(1));
  EXPECT_FALSE(Noise(0).playing);
  EXPECT_FALSE(Noise(1).playing);

  generator.SetChannelEnabled(3, 1);
  EXPECT_TRUE(Noise(1).playing);
  generator.SetSoundOn(0);
  Write({0xE0});
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(0));
  EXPECT_FALSE(Noise(0).playing);
  EXPECT_FALSE(Noise(1).playing);
}

TEST_F(GeneratorTest, ChannelEnableReturnsPreviousAndStartsOrStops) {
  // Channels outside 0 to 3 return 0 and change nothing.
  EXPECT_EQ(generator.SetChannelEnabled(4, 1), 0);
  EXPECT_EQ(generator.SetChannelEnabled(-1, 0), 0);
  EXPECT_EQ(TotalPlays() + Tone(0).stops, 0);

  generator.SetSoundOn(1);
  Write({0x8E, 0x0F, 0x91});
  EXPECT_EQ(generator.SetChannelEnabled(0, 0), 1);
  EXPECT_FALSE(Tone(0).playing);
  // Any nonzero value enables the channel, and it is stored as given: the next call returns 7, not
  // 1.
  EXPECT_EQ(generator.SetChannelEnabled(0, 7), 0);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_EQ(Tone(0).volume, -200);
  EXPECT_EQ(generator.SetChannelEnabled(0, 1), 7);
  EXPECT_EQ(generator.IsChannelEnabled(0), 1);

  generator.SetSoundOn(0);
  const int plays = TotalPlays();
  EXPECT_EQ(generator.SetChannelEnabled(1, 1), 1);  // enabling with sound off plays nothing
  EXPECT_EQ(TotalPlays(), plays);
  EXPECT_FALSE(Tone(1).playing);
}

TEST(GeneratorWithoutOutput, DecodesAndAnswersWithoutVoices) {
  // The first pass has no output at all, the second one whose opening fails. Both must leave the
  // generator decoding normally with no voices.
  for (const bool withFailingOutput : {false, true}) {
    FakeAudioOutput output;
    output.openResult = kVoiceFailed;
    SoundGenerator generator;
    if (withFailingOutput) generator.SetAudioOutput(&output);
    EXPECT_EQ(generator.Open(), 1);
    EXPECT_EQ(generator.IsSetupDone(), 1);
    EXPECT_EQ(generator.IsSoundAvailable(), 0);
    EXPECT_EQ(output.opens, withFailingOutput ? 1 : 0);
    EXPECT_EQ(output.creates, 0);
    EXPECT_EQ(generator.SetSoundOn(1), 1);
    EXPECT_EQ(generator.SetVolumeLevel(3), 0);
    EXPECT_EQ(generator.SetChannelEnabled(2, 0), 1);
    for (uint8_t b : {0x8E, 0x0F, 0x94, 0xE4, 0xF0}) generator.WritePort(0xE0, b);
    EXPECT_EQ(generator.GetPeriod(0), 254);
    EXPECT_EQ(generator.GetAttenuation(0), 4);
    EXPECT_EQ(generator.GetNoiseSelector(), 1);
    EXPECT_EQ(generator.PlayVoice(0, 5), 0);
    generator.Reset();
    EXPECT_EQ(generator.GetChannelVoice(0), nullptr);
    EXPECT_EQ(generator.Open(), 1);
    // The second Open still reports 1 but does not try the failed output again.
    EXPECT_EQ(output.opens, withFailingOutput ? 1 : 0);
  }
}

// Reading the port gives 0xFF, with no output set and Open never called.
TEST(GeneratorPorts, AttachRecordsThePortAndReadsFloat) {
  SoundGenerator generator;
  EXPECT_EQ(generator.Attach(0xE0), 1);
  EXPECT_EQ(generator.GetAttachedPort(), 0xE0);
  EXPECT_EQ(generator.ReadPort(0xE0), 0xFF);
}

}  // namespace
