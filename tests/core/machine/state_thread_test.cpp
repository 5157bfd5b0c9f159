// Saving and loading while the sound is mixed on another thread, as the desktop program's
// audio device does: under the thread checker, no access of the two sides may race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/sound/mixer.h"
#include "host/files/image_file.h"

TEST(StateThreads, SaveAndLoadWhileTheSoundIsMixed) {
  Mixer mixer;
  ConsoleMachine machine;
  machine.GetSoundGenerator().SetAudioOutput(&mixer);
  ASSERT_EQ(machine.Initialize(), 1);
  ASSERT_GT(machine.LoadBios(ReadImageFile(std::string(ZW_BIN_DIR) + "/COLECO.ROM",
                                           ConsoleMachine::kMaxBiosLength)),
            0u);
  ASSERT_GT(
      machine.LoadCartridge(ReadImageFile(ZW_AY_SONG_ROM, ConsoleMachine::kMaxCartridgeLength)),
      0u);
  machine.EnableSound(1);

  std::atomic<bool> stop{false};
  std::thread device([&] {
    std::vector<int16_t> buffer(256);
    while (!stop.load()) mixer.Render(buffer.data(), buffer.size());
  });
  std::vector<uint8_t> early;
  for (int slice = 0; slice < 200; ++slice) {
    machine.Run(23866);
    if (slice == 20) early = machine.SaveState();
    if (slice % 25 == 24) {
      EXPECT_TRUE(machine.LoadState(early.data(), early.size()));
    }
  }
  // The device thread may not have had its first turn yet on a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (mixer.GetFramesRendered() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  stop.store(true);
  device.join();
  EXPECT_GT(mixer.GetFramesRendered(), 0u);
}
