// Register decoding, channel state and the SoundControl switches, against scripted voices.
#include "core/sound/sound_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/core/sound/fake_audio.h"

namespace {

// Voices in creation order.
constexpr int kLevel = 3;     // + channel
constexpr int kPeriodic = 6;  // noise voices
constexpr int kWhite = 7;

class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.SetAudioOutput(&output);
    ASSERT_EQ(generator.Open(), 1);
    ASSERT_EQ(output.voices.size(), 8u);
  }

  void Write(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) generator.WritePort(0xFF, b);
  }
  FakeVoice& Voice(int index) { return *output.voices[index]; }
  FakeVoice& Tone(int channel) { return Voice(channel); }
  FakeVoice& Level(int channel) { return Voice(kLevel + channel); }
  FakeVoice& Noise(bool white) { return Voice(white ? kWhite : kPeriodic); }
  int TotalPlays() const {
    int plays = 0;
    for (const FakeVoice* v : output.voices) plays += v->plays;
    return plays;
  }
  // Forgets what opening did to the voices.
  void ClearCounts() {
    for (FakeVoice* v : output.voices) v->frequencyCalls = v->volumeCalls = v->positionCalls = 0;
  }

  FakeAudioOutput output;  // outlives the generator's voices
  SoundGenerator generator;
};

struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int channel;
  uint16_t period;
  uint32_t rate;  // of the tone voice; 0 = the level voice plays instead
  uint8_t attenuation;
  int latched;
};

class DecodeTest : public GeneratorTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, SetsChannelStateAndTouchesOnlyItsVoices) {
  const DecodeCase& c = GetParam();
  ClearCounts();
  Write(c.bytes);
  EXPECT_EQ(generator.GetLatchedRegister(), c.latched);
  EXPECT_EQ(generator.GetPeriod(c.channel), c.period);
  EXPECT_EQ(generator.GetAttenuation(c.channel), c.attenuation);
  if (c.channel < 3) {
    EXPECT_EQ(generator.GetChannelVoice(c.channel),
              c.rate != 0 ? &Tone(c.channel) : &Level(c.channel));
    EXPECT_EQ(Tone(c.channel).rate, c.rate != 0 ? c.rate : 2725u);
  }
  const FakeVoice* voice = static_cast<FakeVoice*>(generator.GetChannelVoice(c.channel));
  if (voice->volumeCalls > 0) {
    EXPECT_EQ(voice->volume, SoundGenerator::kAttenuationVolume[c.attenuation]);
  }
  for (int other = 0; other < 4; ++other) {
    if (other == c.channel) continue;
    const int first = other < 3 ? other : kPeriodic;
    const int second = other < 3 ? kLevel + other : kWhite;
    for (const int v : {first, second}) {
      EXPECT_EQ(Voice(v).frequencyCalls + Voice(v).volumeCalls, 0) << Voice(v).name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(
        DecodeCase{"Period416", {0x80, 0x1A}, 0, 416, 6700, 15, 0},
        DecodeCase{"Period254", {0x8E, 0x0F}, 0, 254, 11000, 15, 0},
        // A command sets the low bits at once; the high bits stay until a data byte.
        DecodeCase{"CommandAloneSetsTheLowBits", {0xC7}, 2, 7, 15980 * 25, 15, 4},
        DecodeCase{"CommandKeepsTheHighBits", {0x8E, 0x0F, 0x83}, 0, 0xF3, 11500, 15, 0},
        DecodeCase{"DataByteSetsTheHighBits", {0x8E, 0x0F, 0x15}, 0, 0x15E, 7975, 15, 0},
        DecodeCase{"FirstByteWithoutBit7IsData", {0x0E, 0x0F}, 0, 0xF0, 11650, 15, 0},
        DecodeCase{"Channel1Period", {0xA5, 0x3F}, 1, 1013, 2750, 15, 2},
        DecodeCase{"Channel2LongestPeriod", {0xCF, 0x3F}, 2, 1023, 2725, 15, 4},
        // Period 0 counts as 1024, the same whole hertz as 1023.
        DecodeCase{"PeriodZeroIsTheLowestPitch", {0x8E, 0x0F, 0x80, 0x00}, 0, 0, 2725, 15, 0},
        DecodeCase{"HighestTone", {0x85}, 0, 5, 22372 * 25, 15, 0},
        DecodeCase{"PeriodFourIsALevel", {0x84}, 0, 4, 0, 15, 0},
        DecodeCase{"PeriodOneIsALevel", {0x81, 0x00}, 0, 1, 0, 15, 0},
        DecodeCase{"PeriodTwoIsALevel", {0xA2}, 1, 2, 0, 15, 2},
        // A byte with bit 7 set is always a command, never the second byte of a period.
        DecodeCase{"SecondByteWithBit7IsACommand", {0x8A, 0x9F}, 0, 10, 11186 * 25, 15, 1},
        DecodeCase{"Attenuation0", {0x9A}, 0, 0, 2725, 10, 1},
        DecodeCase{"Attenuation1", {0xB3}, 1, 0, 2725, 3, 3},
        DecodeCase{"Attenuation2", {0xD7}, 2, 0, 2725, 7, 5},
        DecodeCase{"NoiseAttenuation", {0xF1}, 3, 0, 0, 1, 7},
        DecodeCase{"DataByteReplacesAnAttenuation", {0xB3, 0x0C}, 1, 0, 2725, 12, 3},
        DecodeCase{"DataByteReplacesTheNoiseAttenuation", {0xF3, 0x25}, 3, 0, 0, 5, 7},
        DecodeCase{"LastPeriodWins", {0x81, 0x01, 0x8E, 0x0F}, 0, 254, 11000, 15, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratorTest, AfterResetDataBytesGoToChannel0Period) {
  Write({0x10});  // high bits of period 0
  EXPECT_EQ(generator.GetPeriod(0), 0x100);
  EXPECT_EQ(generator.GetAttenuation(0), 15);
  Write({0xB0, 0x9F, 0x3F});
  EXPECT_EQ(generator.GetLatchedRegister(), 1);
  EXPECT_EQ(generator.GetAttenuation(0), 15);
  EXPECT_EQ(generator.GetAttenuation(1), 0);
  generator.Reset();
  EXPECT_EQ(generator.GetLatchedRegister(), 0);
}

TEST_F(GeneratorTest, AttenuationWriteSilenceIsTheFloorNotThirtyDecibels) {
  Write({0x9F});
  EXPECT_EQ(Tone(0).volume, -10000);
}

TEST(GeneratorRates, TonesUpToWhatTheOutputCarriesAndNoiseFromTheClock) {
  struct ToneCase {
    uint32_t period;
    uint32_t rate;
  };
  for (const ToneCase c : {ToneCase{254, 11000}, ToneCase{1023, 2725}, ToneCase{0, 2725},
                           ToneCase{1024, 2725}, ToneCase{416, 6700}, ToneCase{5, 559300},
                           ToneCase{4, 0}, ToneCase{3, 0}, ToneCase{2, 0}, ToneCase{1, 0}}) {
    EXPECT_EQ(SoundGenerator::ToneRate(c.period), c.rate) << c.period;
  }
  // Four samples per shift: clock / 512, / 1024, / 2048, or channel 2's tone frequency.
  struct NoiseCase {
    uint8_t noise;
    uint32_t period2;
    uint32_t rate;
  };
  for (const NoiseCase c :
       {NoiseCase{0, 0, 27965}, NoiseCase{4, 100, 27965}, NoiseCase{1, 0, 13983},
        NoiseCase{6, 0, 6991}, NoiseCase{3, 0, 437}, NoiseCase{7, 1, 447443},
        NoiseCase{3, 254, 1762}, NoiseCase{7, 1023, 437}}) {
    EXPECT_EQ(SoundGenerator::NoiseRate(c.noise, c.period2), c.rate)
        << int(c.noise) << " " << c.period2;
  }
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
    Write({static_cast<uint8_t>(0x90 | (channel << 5) | c.attenuation)});
    EXPECT_EQ(static_cast<FakeVoice*>(generator.GetChannelVoice(channel))->volume, c.volume)
        << channel;
  }
}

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
  for (const Step& s : {Step{-5, 0, 0}, Step{40, 0, 28}, Step{13, 28, 13}, Step{0, 13, 0}}) {
    EXPECT_EQ(generator.SetVolumeLevel(s.level), s.returned) << s.level;
    EXPECT_EQ(generator.GetVolumeLevel(), s.stored) << s.level;
  }
}

TEST_F(GeneratorTest, VolumeLevelChangeReappliesPlayingChannels) {
  generator.SetSoundOn(1);
  Write({0x92, 0xF0});
  generator.SetVolumeLevel(10);
  EXPECT_EQ(Tone(0).volume, -400 - 1000);
  EXPECT_EQ(Noise(false).volume, -1000);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_TRUE(Noise(false).playing);
}

TEST_F(GeneratorTest, OutOfRangeChannelsChangeNothing) {
  ClearCounts();
  generator.ApplyPeriod(3, 254);  // the noise channel has no period
  generator.ApplyPeriod(-1, 254);
  generator.ApplyAttenuation(4, 0);
  generator.ApplyAttenuation(-1, 0);
  generator.StartChannel(-1);
  generator.StartChannel(4);
  generator.StopChannel(-2);
  EXPECT_EQ(generator.PlayVoice(7, 5), 0);
  EXPECT_EQ(generator.GetPeriod(-1), 0);
  EXPECT_EQ(generator.GetChannelVoice(4), nullptr);
  for (const FakeVoice* v : output.voices) {
    EXPECT_EQ(v->frequencyCalls + v->volumeCalls + v->stops, 0) << v->name;
  }
  EXPECT_EQ(TotalPlays(), 0);
}

TEST_F(GeneratorTest, ToneChannelSwitchesBetweenSquareAndLevelAsThePeriodDemands) {
  generator.SetSoundOn(1);
  Write({0x8E, 0x0F, 0x93});
  ASSERT_TRUE(Tone(0).playing);
  Write({0x81, 0x00});  // period 1: the level, at the channel's volume
  EXPECT_FALSE(Tone(0).playing);
  EXPECT_TRUE(Level(0).playing);
  EXPECT_EQ(Level(0).volume, -600);
  EXPECT_EQ(generator.GetChannelVoice(0), &Level(0));
  Write({0x95});  // volume writes now reach the level
  EXPECT_EQ(Level(0).volume, -1000);
  Write({0x82});  // still a level: nothing restarts
  EXPECT_EQ(Level(0).plays, 1);
  Write({0x8E, 0x0F});
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_FALSE(Level(0).playing);
  EXPECT_EQ(Tone(0).volume, -1000);
  EXPECT_EQ(Tone(0).rate, 11000u);

  // Switched while the channel is off: the level is chosen but stays stopped.
  generator.SetChannelEnabled(0, 0);
  Write({0x81, 0x00});
  EXPECT_EQ(generator.GetChannelVoice(0), &Level(0));
  EXPECT_FALSE(Level(0).playing);
  EXPECT_FALSE(Tone(0).playing);
  generator.SetChannelEnabled(0, 1);
  EXPECT_TRUE(Level(0).playing);
}

TEST_F(GeneratorTest, SoundOnStartsEnabledChannelsSilentAndOffStopsThem) {
  EXPECT_EQ(TotalPlays(), 0);  // opening plays nothing
  EXPECT_EQ(generator.SetSoundOn(1), 1);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_TRUE(Tone(channel).playing) << channel;
    EXPECT_EQ(Tone(channel).volume, -10000) << channel;
    EXPECT_EQ(Tone(channel).rate, 2725u) << channel;  // period 0: the lowest pitch
  }
  EXPECT_TRUE(Noise(false).playing);
  EXPECT_EQ(Noise(false).volume, -10000);
  EXPECT_EQ(Noise(false).rate, 27965u);
  EXPECT_FALSE(Noise(true).playing);
  EXPECT_EQ(generator.SetSoundOn(5), 1);  // already on: nothing restarts
  EXPECT_EQ(TotalPlays(), 4);
  EXPECT_EQ(generator.SetSoundOn(0), 1);
  for (const FakeVoice* v : output.voices) EXPECT_FALSE(v->playing) << v->name;
}

TEST_F(GeneratorTest, WritesWhileSoundIsOffReachTheVoicesAndSoundOnUsesThem) {
  generator.SetChannelEnabled(2, 0);
  Write({0x8E, 0x0F, 0x93, 0xC1, 0x10, 0xD5, 0xE5});
  EXPECT_EQ(Tone(0).rate, 11000u);
  EXPECT_EQ(Tone(0).volume, -600);
  EXPECT_EQ(Tone(2).volume, -1000);
  EXPECT_EQ(Tone(2).rate, 10875u);  // period 257
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(true));
  EXPECT_EQ(TotalPlays(), 0);
  generator.SetSoundOn(1);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_EQ(Tone(0).rate, 11000u);
  EXPECT_EQ(Tone(0).volume, -600);
  EXPECT_TRUE(Tone(1).playing);
  EXPECT_FALSE(Tone(2).playing);
  EXPECT_TRUE(Noise(true).playing);
  EXPECT_EQ(Noise(true).rate, 13983u);
}

TEST_F(GeneratorTest, ResetSilencesAndRestartsButKeepsTheUserSwitches) {
  generator.SetSoundOn(1);
  generator.SetVolumeLevel(4);
  generator.SetChannelEnabled(1, 0);
  Write({0x8E, 0x0F, 0x90, 0xE6, 0xF0, 0xC3, 0xA1});
  const int stopsBefore = Tone(0).stops;
  generator.Reset();
  EXPECT_EQ(generator.GetLatchedRegister(), 0);
  for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(generator.GetAttenuation(channel), 15);
  for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(generator.GetPeriod(channel), 0);
  EXPECT_EQ(generator.GetNoise(), 0);
  EXPECT_EQ(generator.GetVolumeLevel(), 4);
  EXPECT_EQ(generator.IsSoundOn(), 1);
  EXPECT_EQ(generator.IsChannelEnabled(1), 0);
  EXPECT_EQ(Tone(0).stops, stopsBefore + 1);
  EXPECT_TRUE(Tone(0).playing);
  EXPECT_EQ(Tone(0).volume, -10000);
  EXPECT_EQ(Tone(0).rate, 2725u);
  // Channel 1 was at period 1, a level; after the reset it is the square again, stopped.
  EXPECT_EQ(generator.GetChannelVoice(1), &Tone(1));
  EXPECT_FALSE(Tone(1).playing);
  EXPECT_FALSE(Level(1).playing);
  // The noise register is cleared too: periodic noise at clock / 512, from the start.
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(false));
  EXPECT_TRUE(Noise(false).playing);
  EXPECT_EQ(Noise(false).rate, 27965u);
  EXPECT_EQ(Noise(false).position, 0u);
  EXPECT_FALSE(Noise(true).playing);
}

TEST_F(GeneratorTest, ResetWithSoundOffPlaysNothing) {
  Write({0x90});
  generator.Reset();
  EXPECT_EQ(TotalPlays(), 0);
  EXPECT_EQ(Tone(0).volume, 0);  // not re-applied while stopped
}

TEST_F(GeneratorTest, EveryNoiseWriteRestartsAndPicksVoiceAndRate) {
  generator.SetSoundOn(1);
  Write({0xF2});
  struct Step {
    std::vector<uint8_t> bytes;
    bool white;     // the voice channel 3 plays afterwards
    uint32_t rate;  // its rate
    bool switched;  // the old voice was stopped and the new one played
  };
  const Step steps[] = {
      {{0xE0}, false, 27965, false},  // the same as after reset, still a restart
      {{0xE1}, false, 13983, false},
      {{0xE1}, false, 13983, false},
      {{0xE6}, true, 6991, true},
      {{0xE5}, true, 13983, false},
      {{0x02}, false, 6991, true},              // a data byte replaces the noise register
      {{0x74}, true, 27965, true},              // bits 4-6 of a data byte are not examined
      {{0xC0, 0x06, 0xE3}, false, 4661, true},  // channel 2 at period 96
  };
  for (const Step& s : steps) {
    FakeVoice& voice = Noise(s.white);
    const int plays = voice.plays;
    const int stops = Noise(false).stops + Noise(true).stops;
    const int restarts = voice.positionCalls;
    voice.position = 99;
    Write(s.bytes);
    SCOPED_TRACE(int(s.bytes.back()));
    EXPECT_EQ(generator.GetChannelVoice(3), &voice);
    EXPECT_EQ(voice.rate, s.rate);
    EXPECT_EQ(voice.position, 0u);
    EXPECT_EQ(voice.positionCalls, restarts + 1);
    EXPECT_EQ(voice.plays, plays + (s.switched ? 1 : 0));
    EXPECT_EQ(Noise(false).stops + Noise(true).stops, stops + (s.switched ? 1 : 0));
    EXPECT_TRUE(voice.playing);
    EXPECT_FALSE(Noise(!s.white).playing);
    EXPECT_EQ(voice.volume, -400);
  }
  // Other registers never restart the noise.
  const int restarts = Noise(false).positionCalls;
  Write({0xF4, 0x9F, 0x81, 0x00});
  EXPECT_EQ(Noise(false).positionCalls, restarts);
}

TEST_F(GeneratorTest, ShiftRateThreeFollowsChannel2Period) {
  Write({0xE7});  // white noise clocked by channel 2, at period 0 (1024)
  EXPECT_EQ(Noise(true).rate, 437u);
  struct Step {
    std::vector<uint8_t> bytes;
    uint32_t rate;
  };
  for (const Step& s : {Step{{0xC0, 0x10}, 1748}, Step{{0xC8}, 1695}, Step{{0x00}, 55930},
                        Step{{0xC1}, 447443}, Step{{0xA5, 0x01}, 447443}}) {
    Write(s.bytes);
    EXPECT_EQ(Noise(true).rate, s.rate) << int(s.bytes.back());
  }
  // At other shift rates channel 2 leaves the noise alone.
  Write({0xE6});
  const int calls = Noise(true).frequencyCalls;
  Write({0xC5, 0x07});
  EXPECT_EQ(Noise(true).frequencyCalls, calls);
  EXPECT_EQ(Noise(true).rate, 6991u);
}

TEST_F(GeneratorTest, NoiseSwitchStaysSilentWhenChannelDisabledOrSoundOff) {
  generator.SetSoundOn(1);
  generator.SetChannelEnabled(3, 0);
  Write({0xF0, 0xE4});
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(true));
  EXPECT_FALSE(Noise(false).playing);
  EXPECT_FALSE(Noise(true).playing);

  generator.SetChannelEnabled(3, 1);
  EXPECT_TRUE(Noise(true).playing);
  generator.SetSoundOn(0);
  Write({0xE0});
  EXPECT_EQ(generator.GetChannelVoice(3), &Noise(false));
  EXPECT_FALSE(Noise(false).playing);
  EXPECT_FALSE(Noise(true).playing);
}

TEST_F(GeneratorTest, ChannelEnableReturnsPreviousAndStartsOrStops) {
  EXPECT_EQ(generator.SetChannelEnabled(4, 1), 0);
  EXPECT_EQ(generator.SetChannelEnabled(-1, 0), 0);
  EXPECT_EQ(TotalPlays() + Tone(0).stops, 0);

  generator.SetSoundOn(1);
  Write({0x8E, 0x0F, 0x91});
  EXPECT_EQ(generator.SetChannelEnabled(0, 0), 1);
  EXPECT_FALSE(Tone(0).playing);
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
    for (uint8_t b : {0x8E, 0x0F, 0x94, 0xE4, 0xF0, 0x81}) generator.WritePort(0xE0, b);
    EXPECT_EQ(generator.GetPeriod(0), 241);
    EXPECT_EQ(generator.GetAttenuation(0), 4);
    EXPECT_EQ(generator.GetNoise(), 4);
    EXPECT_EQ(generator.PlayVoice(0, 5), 0);
    generator.Reset();
    EXPECT_EQ(generator.GetChannelVoice(0), nullptr);
    EXPECT_EQ(generator.Open(), 1);
    EXPECT_EQ(output.opens, withFailingOutput ? 1 : 0);
  }
}

TEST(GeneratorPorts, AttachRecordsThePortAndReadsFloat) {
  SoundGenerator generator;
  EXPECT_EQ(generator.Attach(0xE0), 1);
  EXPECT_EQ(generator.GetAttachedPort(), 0xE0);
  EXPECT_EQ(generator.ReadPort(0xE0), 0xFF);
}

}  // namespace
