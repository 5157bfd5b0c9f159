// The module's sound chip across threads: register writes, resets and switches from an
// emulation thread while another thread renders, and the SDL device's callback thread
// mixing the chip of a console that is destroyed while it plays.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/machine/console_machine.h"
#include "core/sound/ay8910.h"
#include "core/sound/mixer.h"
#include "host/audio/sdl_audio_output.h"

namespace {

void Set(PortDevice& chip, int reg, uint8_t value) {
  chip.WritePort(Ay8910::kAddressPort, static_cast<uint8_t>(reg));
  chip.WritePort(Ay8910::kWritePort, value);
}

TEST(AyThreads, RegisterWritesRaceWithRendering) {
  Mixer mixer(48000);
  Ay8910 chip;
  chip.Open(&mixer);
  chip.SetSoundOn(true);

  std::atomic<bool> done{false};
  std::atomic<int64_t> heard{0};
  std::thread audio([&] {
    int16_t buffer[256];
    while (!done.load()) {
      mixer.Render(buffer, 256);
      for (int16_t v : buffer) heard.fetch_add(v != 0, std::memory_order_relaxed);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // What an emulation thread does to the chip, until the audio thread has rendered a while.
  for (int i = 0; i < 2000 || mixer.GetFramesRendered() < 16384; ++i) {
    const auto n = static_cast<uint8_t>(i);
    Set(chip, n % 6, n);
    Set(chip, 6, n);
    Set(chip, 7, static_cast<uint8_t>(0x38 ^ (n & 0x3F)));
    Set(chip, 8 + n % 3, static_cast<uint8_t>(n & 0x1F));
    Set(chip, 11, n);
    if (i % 7 == 0) Set(chip, 13, n);
    if (i % 300 == 0) chip.Reset();
    if (i % 500 == 0) chip.SetPresent(i % 1000 != 0);
    if (i % 400 == 0) chip.SetSoundOn(i % 800 == 0);
    if (i % 100 == 0) chip.SetVolumeLevel(i / 100 % 29);
    chip.ReadPort(Ay8910::kReadPort);
  }
  done = true;
  audio.join();
  EXPECT_GE(mixer.GetFramesRendered(), 16384u);
  EXPECT_GT(heard.load(), 0);
}

TEST(AyThreads, SdlDeviceMixesTheChipOfAConsoleDestroyedWhilePlaying) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "dummy", 1), 0);
  SdlAudioOutput output;
  {
    ConsoleMachine machine;
    machine.GetSoundGenerator().SetAudioOutput(&output);
    ASSERT_EQ(machine.Initialize(), 1);
    ASSERT_TRUE(output.IsOpen());
    EXPECT_EQ(output.GetMixer().GetStreamCount(), 1u);
    machine.EnableSound(1);
    Ay8910& chip = machine.GetAy8910();
    Set(chip, 0, 200);
    Set(chip, 7, 0x3E);
    Set(chip, 8, 12);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.GetMixer().GetFramesRendered() < 4800 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(output.GetMixer().GetFramesRendered(), 4800u);
  }
  // The console is gone while the callback still runs: its chip left the mix.
  EXPECT_EQ(output.GetMixer().GetStreamCount(), 0u);
  const uint64_t rendered = output.GetMixer().GetFramesRendered();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output.GetMixer().GetFramesRendered() < rendered + 2048 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(output.GetMixer().GetFramesRendered(), rendered + 2048);
  output.Close();
}

}  // namespace
