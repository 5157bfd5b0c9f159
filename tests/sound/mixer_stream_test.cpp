// Streams in the offline mixer: summed after the voices and saturated with them, silent
// and still while muted, gone with their link, and links that outlive the mixer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/mixer.h"

namespace {

// Adds a constant level and counts the frames it was asked for.
struct LevelStream : AudioStream {
  explicit LevelStream(float value) : level(value) {}
  void MixInto(float* mix, size_t frames, int sampleRate) override {
    rate = sampleRate;
    this->frames += frames;
    for (size_t i = 0; i < frames; ++i) mix[i] += level;
  }
  float level;
  int rate = 0;
  size_t frames = 0;
};

TEST(MixerStreams, AreSummedSaturatedMutedAndDetached) {
  Mixer mixer(44100);
  EXPECT_EQ(mixer.AttachStream(nullptr), nullptr);
  auto quarter = std::make_shared<LevelStream>(0.25f);
  auto half = std::make_shared<LevelStream>(0.5f);
  auto quarterLink = mixer.AttachStream(quarter);
  auto halfLink = mixer.AttachStream(half);
  ASSERT_NE(quarterLink, nullptr);
  EXPECT_EQ(mixer.GetStreamCount(), 2u);

  std::vector<int16_t> out(600);  // more than one of the mixer's chunks
  mixer.Render(out.data(), out.size());
  for (int16_t v : out) ASSERT_EQ(v, 24575);  // 0.75 of full scale
  EXPECT_EQ(quarter->frames, 600u);
  EXPECT_EQ(quarter->rate, 44100);

  mixer.SetMuted(true);
  mixer.Render(out.data(), out.size());
  for (int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(quarter->frames, 600u);  // a muted mixer does not advance its streams
  mixer.SetMuted(false);

  half->level = 2.0f;
  mixer.Render(out.data(), 10);
  EXPECT_EQ(out[0], 32767);

  halfLink.reset();
  EXPECT_EQ(mixer.GetStreamCount(), 1u);
  mixer.Render(out.data(), 10);
  EXPECT_EQ(out[0], 8192);
  EXPECT_EQ(half.use_count(), 1);  // the mixer let go of it
}

TEST(MixerStreams, ALinkMayOutliveItsMixer) {
  auto stream = std::make_shared<LevelStream>(0.1f);
  std::unique_ptr<AudioStreamLink> link;
  {
    Mixer mixer;
    link = mixer.AttachStream(stream);
  }
  link.reset();
  EXPECT_EQ(stream.use_count(), 1);
}

}  // namespace
