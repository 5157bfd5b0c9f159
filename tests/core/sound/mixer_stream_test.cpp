// Streams attached through the audio output's interface: mixed while their link lives,
// let go of when it goes, and links that outlive the mixer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/sound/mixer.h"

namespace {

struct LevelStream : MixerStream {
  explicit LevelStream(float value) : level(value) {}
  void Mix(float* mix, size_t frames, int) override {
    for (size_t i = 0; i < frames; ++i) mix[i] += level;
  }
  float level;
};

TEST(MixerStreamLinks, MixWhileTheLinkLives) {
  Mixer mixer;
  AudioOutput& output = mixer;
  EXPECT_EQ(output.AttachStream(nullptr), nullptr);
  auto quarter = std::make_shared<LevelStream>(0.25f);
  auto half = std::make_shared<LevelStream>(0.5f);
  auto quarterLink = output.AttachStream(quarter);
  auto halfLink = output.AttachStream(half);
  ASSERT_NE(quarterLink, nullptr);
  EXPECT_EQ(mixer.GetStreamCount(), 2u);
  std::vector<int16_t> out(10);
  mixer.Render(out.data(), out.size());
  EXPECT_EQ(out[9], 24575);  // 0.75 of full scale

  halfLink.reset();
  EXPECT_EQ(mixer.GetStreamCount(), 1u);
  EXPECT_EQ(half.use_count(), 1);  // the mixer let go of it
  mixer.Render(out.data(), out.size());
  EXPECT_EQ(out[9], 8192);
}

TEST(MixerStreamLinks, ALinkMayOutliveItsMixer) {
  auto stream = std::make_shared<LevelStream>(0.1f);
  std::unique_ptr<StreamLink> link;
  {
    Mixer mixer;
    link = mixer.AttachStream(stream);
  }
  EXPECT_EQ(stream.use_count(), 2);  // kept while the mixer's remains may still mix it
  link.reset();
  EXPECT_EQ(stream.use_count(), 1);
}

}  // namespace
