// The offline mixer: voice creation, rates, volumes, looping with linear interpolation,
// stop and play, summing and saturation.
#include "core/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Format {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 48000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1 = channels * bits / 8
  uint32_t bytes = 16;  // of the format body

  std::vector<uint8_t> Body() const {
    std::vector<uint8_t> b(18, 0);
    const uint16_t align =
        blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : channels * bits / 8;
    const uint32_t byteRate = rate * align;
    std::memcpy(&b[0], &tag, 2);
    std::memcpy(&b[2], &channels, 2);
    std::memcpy(&b[4], &rate, 4);
    std::memcpy(&b[8], &byteRate, 4);
    std::memcpy(&b[12], &align, 2);
    std::memcpy(&b[14], &bits, 2);
    return b;
  }
};

class MixerTest : public ::testing::Test {
 protected:
  // A voice holding `samples` (16-bit mono unless `format` says otherwise).
  std::unique_ptr<SoundVoice> MakeVoice(const std::vector<uint8_t>& memory, Format format = {}) {
    const std::vector<uint8_t> body = format.Body();
    VoiceDescription d;
    d.bufferBytes = static_cast<uint32_t>(memory.size());
    d.waveFormat = body.data();
    d.waveFormatBytes = format.bytes;
    std::unique_ptr<SoundVoice> voice;
    EXPECT_EQ(mixer.CreateVoice(d, &voice), 0);
    if (!voice) return voice;
    VoiceLock parts;
    EXPECT_EQ(voice->Lock(0, d.bufferBytes, &parts), 0);
    std::memcpy(parts.part1, memory.data(), parts.length1);
    voice->Unlock(parts);
    return voice;
  }

  static std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  }

  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames, 12345);
    mixer.Render(out.data(), frames);
    return out;
  }

  Mixer mixer{48000};
};

TEST_F(MixerTest, CreateVoiceChecksTheFormat) {
  struct Case {
    const char* name;
    Format format;
    uint32_t bufferBytes;
    bool ok;
  };
  const Case cases[] = {
      {"Mono16", {}, 100, true},
      {"Mono8", {.bits = 8}, 100, true},
      {"Stereo8", {.channels = 2, .bits = 8}, 100, true},
      {"Stereo16", {.channels = 2}, 100, true},
      {"FourteenByteFormat", {.bits = 8, .bytes = 14}, 100, true},
      {"RateAtMinimum", {.rate = 100}, 100, true},
      {"RateAtMaximum", {.rate = 600000}, 100, true},
      {"NotPcm", {.tag = 3}, 100, false},
      {"NoChannels", {.channels = 0}, 100, false},
      {"ThreeChannels", {.channels = 3}, 100, false},
      {"TwelveBits", {.bits = 12}, 100, false},
      {"WrongBlockAlign", {.bits = 8, .blockAlign = 2}, 100, false},
      {"ZeroBlockAlignShortFormat", {.bits = 8, .blockAlign = 0, .bytes = 14}, 100, false},
      {"RateTooLow", {.rate = 99}, 100, false},
      {"RateTooHigh", {.rate = 600001}, 100, false},
      {"FormatTooShort", {.bytes = 12}, 100, false},
      {"NoBuffer", {}, 0, false},
      {"BufferBelowOneBlock", {.channels = 2}, 3, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> body = c.format.Body();
    VoiceDescription d;
    d.bufferBytes = c.bufferBytes;
    d.waveFormat = body.data();
    d.waveFormatBytes = c.format.bytes;
    std::unique_ptr<SoundVoice> voice;
    const int32_t result = mixer.CreateVoice(d, &voice);
    EXPECT_EQ(result >= 0, c.ok) << c.name;
    EXPECT_EQ(voice != nullptr, c.ok) << c.name;
  }
  VoiceDescription none;
  std::unique_ptr<SoundVoice> voice;
  EXPECT_LT(mixer.CreateVoice(none, &voice), 0);
  EXPECT_LT(mixer.CreateVoice(none, nullptr), 0);
}

TEST_F(MixerTest, AtTheOutputRateSamplesComeOutUnchangedAndLoop) {
  auto voice = MakeVoice(Pcm16({1000, -2000, 3000, -4000, 5000}));
  voice->Play();
  const std::vector<int16_t> out = Render(12);
  const std::vector<int16_t> expected = {1000,  -2000, 3000,  -4000, 5000, 1000,
                                         -2000, 3000,  -4000, 5000,  1000, -2000};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1) << i;
}

TEST_F(MixerTest, MutedGivesSilenceUntilUnmuted) {
  auto voice = MakeVoice(Pcm16({1000, -2000, 3000, -4000, 5000}));
  voice->Play();
  mixer.SetMuted(true);
  EXPECT_EQ(Render(5), std::vector<int16_t>(5, 0));
  mixer.SetMuted(false);
  const std::vector<int16_t> out = Render(5);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; }));
}

TEST_F(MixerTest, HalfRateInterpolatesLinearlyAcrossTheLoopPoint) {
  auto voice = MakeVoice(Pcm16({0, 8000, 16000, 24000}));
  voice->SetFrequency(24000);
  voice->Play();
  const std::vector<int16_t> out = Render(10);
  const std::vector<int16_t> expected = {0, 4000, 8000, 12000, 16000, 20000, 24000, 12000, 0, 4000};
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 2) << i;
}

TEST_F(MixerTest, FrequencyOutsideTheRangeIsRefusedAndTheOldRateKept) {
  std::vector<int16_t> ramp(1000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 30);
  struct Case {
    uint32_t rate;
    bool accepted;
  };
  for (const Case c : {Case{0, false}, Case{99, false}, Case{100, true}, Case{96000, true},
                       Case{600000, true}, Case{600001, false}, Case{2796075, false}}) {
    auto voice = MakeVoice(Pcm16(ramp));
    ASSERT_EQ(voice->SetFrequency(12000), 0);
    EXPECT_EQ(voice->SetFrequency(c.rate) == 0, c.accepted) << c.rate;
    voice->Play();
    const std::vector<int16_t> out = Render(3);
    // Frame 1 sits one step into the ramp (or, faster than the output, the span around
    // it averages to that): 30 per source sample.
    const double step = (c.accepted ? c.rate : 12000) / 48000.0;
    EXPECT_NEAR(out[1], 30.0 * step, 1.5) << c.rate;
  }
}

// Faster than the output rate, each output frame is the average over its span: what the
// output cannot carry no longer folds back as a false tone.
TEST_F(MixerTest, FasterThanTheOutputEachFrameAveragesItsSpan) {
  // A source alternating at its own Nyquist rate, played four times faster than the
  // output: sampling would hit the same phase every time and turn it into a level.
  auto alternating = MakeVoice(Pcm16({16384, -16384}));
  alternating->SetFrequency(192000);
  alternating->Play();
  for (int16_t v : Render(64)) ASSERT_NEAR(v, 0, 1);
  alternating->Stop();
  // A level stays that level, whatever the rate.
  auto level = MakeVoice(Pcm16({-12000}));
  level->SetFrequency(555555);
  level->Play();
  for (int16_t v : Render(64)) ASSERT_NEAR(v, -12000, 1);
  level->Stop();
  // A square of 100 frames at 10 times the output rate: 4.8 kHz, its swing kept.
  std::vector<int16_t> square(100);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i < 50 ? 20000 : -20000;
  auto fast = MakeVoice(Pcm16(square));
  fast->SetFrequency(480000);
  fast->Play();
  const std::vector<int16_t> out = Render(100);
  EXPECT_NEAR(out[2], 20000, 1);
  EXPECT_NEAR(out[7], -20000, 1);
  // The span from frame 45 to 55 straddles the edge, which the interpolation puts at 49.5.
  EXPECT_NEAR(out[5], (4.5 - 5.5) / 10 * 20000, 1);
}

TEST_F(MixerTest, SetPositionMovesThePlayPosition) {
  auto voice = MakeVoice(Pcm16({1000, 2000, 3000, 4000, 5000}));
  voice->Play();
  Render(2);
  EXPECT_EQ(voice->SetPosition(6), 0);  // bytes: frame 3
  EXPECT_NEAR(Render(1)[0], 4000, 1);
  EXPECT_EQ(voice->SetPosition(0), 0);
  EXPECT_NEAR(Render(1)[0], 1000, 1);
  EXPECT_EQ(voice->SetPosition(5), 0);  // inside frame 2
  EXPECT_NEAR(Render(1)[0], 3000, 1);
  EXPECT_LT(voice->SetPosition(10), 0);
  EXPECT_NEAR(Render(1)[0], 4000, 1);
}

// A stream of its own samples, as a synthesised chip would add them.
struct RampStream : MixerStream {
  int calls = 0;
  float next = 0;
  void Mix(float* mix, size_t frames, int sampleRate) override {
    ++calls;
    EXPECT_EQ(sampleRate, 48000);
    for (size_t i = 0; i < frames; ++i, next += 0.001f) mix[i] += next;
  }
};

TEST_F(MixerTest, StreamsAreMixedWithTheVoices) {
  auto voice = MakeVoice(Pcm16({8192}));
  voice->Play();
  RampStream stream;
  mixer.AddStream(&stream);
  mixer.AddStream(&stream);  // once is enough
  const std::vector<int16_t> out = Render(600);
  for (size_t i = 0; i < out.size(); ++i) {
    const float expected = (0.25f + 0.001f * static_cast<float>(i)) * 32767;
    ASSERT_NEAR(out[i], std::min(expected, 32767.0f), 2) << i;
  }
  EXPECT_EQ(stream.calls, 3);  // chunks of 256 frames
  mixer.SetMuted(true);
  EXPECT_EQ(Render(10), std::vector<int16_t>(10, 0));
  mixer.SetMuted(false);
  mixer.RemoveStream(&stream);
  for (int16_t v : Render(10)) EXPECT_NEAR(v, 8192, 1);
  EXPECT_EQ(stream.calls, 3);
  mixer.AddStream(nullptr);
  EXPECT_EQ(Render(1)[0], 8192);
}

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel) {
  struct Case {
    int32_t volume;
    bool accepted;
    double gain;  // of the voice afterwards
  };
  const Case cases[] = {{0, true, 1.0},          {-600, true, 0.501187}, {-2000, true, 0.1},
                        {-5600, true, 0.001585}, {-9999, true, 1e-5},    {-10000, true, 0.0},
                        {-10001, false, 0.5},    {1, false, 0.5}};
  for (const Case& c : cases) {
    auto voice = MakeVoice(Pcm16(std::vector<int16_t>(64, 16384)));  // 0.5 of full scale
    ASSERT_EQ(voice->SetVolume(-602), 0);                            // about half
    EXPECT_EQ(voice->SetVolume(c.volume) == 0, c.accepted) << c.volume;
    voice->Play();
    const double expected = 16384.0 * (c.accepted ? c.gain : std::pow(10.0, -602 / 2000.0));
    EXPECT_NEAR(Render(4)[2], expected, 1.0) << c.volume;
  }
  EXPECT_DOUBLE_EQ(VolumeToGain(-10000), 0.0);
  EXPECT_NEAR(VolumeToGain(-2000), 0.1, 1e-12);
}

TEST_F(MixerTest, StopKeepsThePosition) {
  std::vector<int16_t> ramp(500);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 50);
  auto voice = MakeVoice(Pcm16(ramp));
  voice->SetFrequency(36000);
  auto reference = MakeVoice(Pcm16(ramp));
  reference->SetFrequency(36000);

  voice->Play();
  std::vector<int16_t> played = Render(7);
  voice->Stop();
  for (int16_t s : Render(5)) EXPECT_EQ(s, 0);
  voice->Play();
  const std::vector<int16_t> rest = Render(9);
  played.insert(played.end(), rest.begin(), rest.end());

  voice->Stop();
  reference->Play();
  const std::vector<int16_t> continuous = Render(16);
  EXPECT_EQ(played, continuous);
}

TEST_F(MixerTest, EightBitAndStereoAreDecodedToMono) {
  auto eight = MakeVoice({128, 255, 0, 192}, Format{.bits = 8});
  eight->Play();
  const std::vector<int16_t> a = Render(4);
  EXPECT_EQ(a[0], 0);
  EXPECT_NEAR(a[1], 127.0 / 128 * 32767, 1);
  EXPECT_NEAR(a[2], -32767, 1);
  EXPECT_NEAR(a[3], 0.5 * 32767, 1);
  eight.reset();

  // Left half scale, right silent: the mono mix is a quarter.
  auto stereo = MakeVoice(Pcm16({16384, 0, 16384, 0}), Format{.channels = 2});
  stereo->Play();
  EXPECT_NEAR(Render(2)[1], 8192, 1);
}

TEST_F(MixerTest, VoicesSumAndSaturate) {
  auto a = MakeVoice(Pcm16(std::vector<int16_t>(8, 24576)));  // 0.75
  auto b = MakeVoice(Pcm16(std::vector<int16_t>(8, 24576)));
  auto c = MakeVoice(Pcm16(std::vector<int16_t>(8, -8192)));  // -0.25
  a->Play();
  EXPECT_NEAR(Render(1)[0], 24576, 1);
  c->Play();
  EXPECT_NEAR(Render(1)[0], 16384, 1);
  b->Play();
  EXPECT_EQ(Render(1)[0], 32767);  // 1.25 of full scale
  auto d = MakeVoice(Pcm16(std::vector<int16_t>(8, -32768)));
  auto e = MakeVoice(Pcm16(std::vector<int16_t>(8, -32768)));
  a->Stop();
  b->Stop();
  d->Play();
  e->Play();
  EXPECT_EQ(Render(1)[0], -32768);
}

TEST_F(MixerTest, UnfilledMemoryIsSilenceAndRefillsAreHeard) {
  const std::vector<uint8_t> body = Format{.bits = 8}.Body();
  VoiceDescription d;
  d.bufferBytes = 6;
  d.waveFormat = body.data();
  d.waveFormatBytes = 16;
  std::unique_ptr<SoundVoice> voice;
  ASSERT_EQ(mixer.CreateVoice(d, &voice), 0);
  voice->Play();
  for (int16_t s : Render(6)) EXPECT_EQ(s, 0);

  VoiceLock parts;
  EXPECT_LT(voice->Lock(6, 1, &parts), 0);
  EXPECT_LT(voice->Lock(0, 7, &parts), 0);
  EXPECT_LT(voice->Lock(0, 0, &parts), 0);
  EXPECT_LT(voice->Lock(0, 1, nullptr), 0);
  // A range past the end wraps to the start as a second part.
  ASSERT_EQ(voice->Lock(4, 4, &parts), 0);
  ASSERT_EQ(parts.length1, 2u);
  ASSERT_EQ(parts.length2, 2u);
  std::memset(parts.part1, 255, 2);
  std::memset(parts.part2, 0, 2);
  voice->Unlock(parts);
  const std::vector<int16_t> out = Render(6);  // the voice is at position 0 again
  EXPECT_NEAR(out[0], -32767, 1);
  EXPECT_NEAR(out[1], -32767, 1);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
  EXPECT_NEAR(out[4], 32511, 1);
  EXPECT_NEAR(out[5], 32511, 1);
  EXPECT_EQ(voice->Restore(), 0);
}

TEST_F(MixerTest, ControlsNeedTheirFlags) {
  const std::vector<uint8_t> body = Format{}.Body();
  VoiceDescription d;
  d.flags = kVoiceStatic;
  d.bufferBytes = 8;
  d.waveFormat = body.data();
  d.waveFormatBytes = 16;
  std::unique_ptr<SoundVoice> voice;
  ASSERT_EQ(mixer.CreateVoice(d, &voice), 0);
  EXPECT_EQ(voice->SetVolume(-100), kVoiceControlUnavailable);
  EXPECT_EQ(voice->SetFrequency(1000), kVoiceControlUnavailable);
  EXPECT_EQ(voice->Play(), 0);
}

TEST(MixerLifetime, VoicesLeaveTheMixAndMayOutliveIt) {
  std::unique_ptr<SoundVoice> survivor;
  {
    Mixer mixer(44100);
    EXPECT_EQ(mixer.Open(), 0);
    EXPECT_EQ(mixer.GetSampleRate(), 44100);
    const std::vector<uint8_t> body = Format{.rate = 44100}.Body();
    VoiceDescription d;
    d.bufferBytes = 4;
    d.waveFormat = body.data();
    d.waveFormatBytes = 16;
    std::unique_ptr<SoundVoice> gone;
    ASSERT_EQ(mixer.CreateVoice(d, &gone), 0);
    ASSERT_EQ(mixer.CreateVoice(d, &survivor), 0);
    EXPECT_EQ(mixer.GetVoiceCount(), 2u);
    gone.reset();
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    int16_t out[8];
    mixer.Render(out, 8);
    EXPECT_EQ(mixer.GetFramesRendered(), 8u);
  }
  EXPECT_EQ(survivor->Play(), 0);
  EXPECT_EQ(survivor->SetVolume(-100), 0);
  survivor.reset();
  EXPECT_EQ(Mixer(0).GetSampleRate(), Mixer::kDefaultSampleRate);
  EXPECT_EQ(Mixer(1'000'000).GetSampleRate(), Mixer::kDefaultSampleRate);
}

}  // namespace
