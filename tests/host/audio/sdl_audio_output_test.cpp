// SPDX-License-Identifier: MIT
// The desktop program's sound output: the queue with its rate control, driven through the
// callback's work without a device (a producer a little faster or slower than the device,
// as the emulation's real-time pace and a sound card's clock are), and the SDL device on
// its dummy driver with its own callback thread.
#include "host/audio/sdl_audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = SdlAudioOutput::kDefaultSampleRate;
constexpr size_t kSlice = kRate / 100;  // a 10 ms slice's samples
constexpr size_t kAim = kRate * SdlAudioOutput::kAimMs / 1000;

std::vector<int16_t> Sine(double hz, size_t count, size_t& phase) {
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i, ++phase) {
    s[i] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * hz * phase / kRate));
  }
  return s;
}

// The emulation queueing 10 ms slices at real time by its own clock, `drift` faster than
// the device's (negative: slower), and the device taking buffers of kBufferFrames, for
// `seconds`; the queue's mean fill at each buffer, in samples.
std::vector<double> Play(SdlAudioOutput& output, double drift, double seconds) {
  std::vector<double> fills;
  std::vector<int16_t> buffer(SdlAudioOutput::kBufferFrames);
  size_t phase = 0;
  uint64_t slices = 0;
  for (double played = 0; played < seconds; played += double(buffer.size()) / kRate) {
    while (double(slices) * 0.01 < played * (1 + drift)) {
      const std::vector<int16_t> slice = Sine(440, kSlice, phase);
      output.Queue(slice.data(), slice.size());
      ++slices;
    }
    output.Pull(buffer.data(), buffer.size());
    fills.push_back(output.TakeMeanQueuedMs() * kRate / 1000);
  }
  return fills;
}

TEST(AudioQueue, WaitsForItsAimThenPlays) {
  SdlAudioOutput output;
  std::vector<int16_t> buffer(SdlAudioOutput::kBufferFrames, 1);
  size_t phase = 0;
  const std::vector<int16_t> part = Sine(440, kAim / 2, phase);
  output.Queue(part.data(), part.size());
  output.Pull(buffer.data(), buffer.size());
  for (const int16_t v : buffer) ASSERT_EQ(v, 0);
  EXPECT_EQ(output.GetUnderruns(), 0u);
  const std::vector<int16_t> rest = Sine(440, kAim, phase);
  output.Queue(rest.data(), rest.size());
  output.Pull(buffer.data(), buffer.size());
  double energy = 0;
  for (const int16_t v : buffer) energy += double(v) * v;
  EXPECT_GT(std::sqrt(energy / buffer.size()), 4000);  // the sine, at its level
}

// The rate control holds the queue near its aim whichever clock is ahead, for minutes,
// and the device never runs dry: the ratio moves by the drift, which leaves the queue off
// its aim by the drift's share of the ratio's range (and a slice and a buffer either way,
// as they come in turn).
TEST(AudioQueue, RateControlHoldsTheQueueWithoutUnderruns) {
  for (const double drift : {0.0, 0.001, -0.001, 0.003, -0.003}) {
    SCOPED_TRACE(drift);
    SdlAudioOutput output;
    const std::vector<double> fills = Play(output, drift, 300);
    EXPECT_EQ(output.GetUnderruns(), 0u);
    const double off = kAim * std::abs(drift) / SdlAudioOutput::kMostRatioChange;
    const double slack = kSlice + SdlAudioOutput::kBufferFrames;
    for (size_t i = fills.size() / 4; i < fills.size(); ++i) {
      ASSERT_GT(fills[i], kAim - off - slack) << i;
      ASSERT_LT(fills[i], kAim + off + slack) << i;
    }
  }
}

TEST(AudioQueue, ARunDryCountsOnceAndWaitsForTheAimAgain) {
  SdlAudioOutput output;
  Play(output, 0, 1);
  std::vector<int16_t> buffer(SdlAudioOutput::kBufferFrames);
  for (int i = 0; i < 20; ++i) output.Pull(buffer.data(), buffer.size());
  EXPECT_EQ(output.GetUnderruns(), 1u);
  for (const int16_t v : buffer) ASSERT_EQ(v, 0);
}

TEST(AudioQueue, MutedItPlaysSilenceAndDropsWhatComes) {
  SdlAudioOutput output;
  Play(output, 0, 1);
  output.SetMuted(true);
  std::vector<int16_t> buffer(SdlAudioOutput::kBufferFrames);
  size_t phase = 0;
  for (int i = 0; i < 50; ++i) {
    const std::vector<int16_t> slice = Sine(440, kSlice, phase);
    output.Queue(slice.data(), slice.size());
    output.Pull(buffer.data(), buffer.size());
    for (const int16_t v : buffer) ASSERT_EQ(v, 0);
  }
  EXPECT_EQ(output.GetUnderruns(), 0u);
  output.TakeMeanQueuedMs();
  output.Pull(buffer.data(), buffer.size());
  EXPECT_EQ(output.TakeMeanQueuedMs(), 0.0);
  output.SetMuted(false);
  Play(output, 0, 1);
  EXPECT_EQ(output.GetUnderruns(), 0u);
}

TEST(AudioQueue, AQueueFarPastItsAimDropsItsOldestSamples) {
  SdlAudioOutput output;
  size_t phase = 0;
  const std::vector<int16_t> second = Sine(440, kRate, phase);
  output.Queue(second.data(), second.size());
  std::vector<int16_t> buffer(SdlAudioOutput::kBufferFrames);
  output.Pull(buffer.data(), buffer.size());
  EXPECT_LE(output.TakeMeanQueuedMs(), SdlAudioOutput::kAimMs + 1);
}

// The dummy driver's callback thread takes the queue as the emulation fills it; no
// callback after Close.
TEST(AudioDevice, TheCallbackPlaysTheQueueUntilClosed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlAudioOutput output;
  ASSERT_TRUE(output.Open());
  EXPECT_TRUE(output.IsOpen());
  EXPECT_GT(output.GetBufferFrames(), 0);
  size_t phase = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.GetFramesPlayed() < 9600 && std::chrono::steady_clock::now() < deadline) {
    const std::vector<int16_t> slice = Sine(440, kSlice, phase);
    output.Queue(slice.data(), slice.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(output.GetFramesPlayed(), 9600u);
  output.Close();
  EXPECT_FALSE(output.IsOpen());
  const uint64_t played = output.GetFramesPlayed();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(output.GetFramesPlayed(), played);
}

}  // namespace
