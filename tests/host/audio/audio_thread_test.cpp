// The mixer under a second thread, and the SDL device with its callback thread: the dummy
// driver plays into nothing, an unknown driver cannot open and leaves the console silent.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/machine/console_machine.h"
#include "core/sound/mixer.h"
#include "core/sound/sound_generator.h"
#include "host/audio/sdl_audio_output.h"

namespace {

TEST(MixerThreads, VoiceCallsRaceWithRendering) {
  Mixer mixer(48000);
  SoundGenerator generator;
  generator.SetAudioOutput(&mixer);
  ASSERT_EQ(generator.Open(), 1);
  generator.SetSoundOn(1);

  std::atomic<bool> done{false};
  std::thread audio([&] {
    // Like a device callback: a buffer, then a pause until the next one is due.
    int16_t buffer[256];
    while (!done.load()) {
      mixer.Render(buffer, 256);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // What an emulation thread does: periods, attenuations, noise switches, switches.
  // Until the audio thread has rendered a while alongside.
  for (int i = 0; i < 1000 || mixer.GetFramesRendered() < 8192; ++i) {
    const auto n = static_cast<uint8_t>(i);
    generator.WritePort(0xE0, static_cast<uint8_t>(0x80 | (n & 0x0F)));
    generator.WritePort(0xE0, static_cast<uint8_t>(n >> 2));
    generator.WritePort(0xE0, static_cast<uint8_t>(0x90 | (n & 0x0F)));
    generator.WritePort(0xE0, static_cast<uint8_t>(0xE0 | (n & 0x07)));
    generator.WritePort(0xE0, static_cast<uint8_t>(0xF0 | (n & 0x0F)));
    if (i % 50 == 0) generator.SetChannelEnabled(i / 50 % 4, i / 50 % 2);
    if (i % 100 == 0) generator.SetVolumeLevel(i / 100);
  }
  done = true;
  audio.join();
  EXPECT_GE(mixer.GetFramesRendered(), 8192u);
}

TEST(SdlAudio, DummyDeviceOpensPlaysAndCloses) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  SdlAudioOutput output;
  {
    SoundGenerator generator;
    generator.SetAudioOutput(&output);
    ASSERT_EQ(generator.Open(), 1);
    ASSERT_EQ(generator.IsSoundAvailable(), 1);
    EXPECT_TRUE(output.IsOpen());
    EXPECT_GT(output.GetBufferFrames(), 0);
    EXPECT_LE(output.GetBufferFrames(), 1024);
    EXPECT_EQ(output.GetMixer().GetVoiceCount(), 8u);
    generator.SetSoundOn(1);
    for (uint8_t b : {0x8E, 0x0F, 0x90, 0xF4, 0xE4}) generator.WritePort(0xE0, b);

    // The callback thread pulls from the mixer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.GetMixer().GetFramesRendered() < 4800 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(output.GetMixer().GetFramesRendered(), 4800u);
    generator.SetSoundOn(0);
  }
  EXPECT_EQ(output.GetMixer().GetVoiceCount(), 0u);
  output.Close();
  EXPECT_FALSE(output.IsOpen());
  const uint64_t rendered = output.GetMixer().GetFramesRendered();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(output.GetMixer().GetFramesRendered(), rendered);  // no callback after Close
  // It can be opened again.
  EXPECT_EQ(output.Open(), 0);
  output.Close();
}

TEST(SdlAudio, UnknownDriverMeansASilentConsole) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
  SdlAudioOutput output;
  EXPECT_NE(output.Open(), 0);
  EXPECT_FALSE(output.IsOpen());

  ConsoleMachine machine;
  machine.GetSoundGenerator().SetAudioOutput(&output);
  ASSERT_EQ(machine.Initialize(), 1);
  EXPECT_EQ(machine.GetSoundControl().IsSoundAvailable(), 0);
  EXPECT_EQ(machine.EnableSound(1), 1);
  EXPECT_EQ(output.GetMixer().GetVoiceCount(), 0u);
}

}  // namespace
