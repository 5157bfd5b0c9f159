// SPDX-License-Identifier: MIT
// Save states: saving and loading one state of a MegaCart program with the Super Game
// Module (as the desktop program does for a slot, the cartridge's digest known), and the
// rewind ring's memory after 20 s of a game with a state every second frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "host/files/image_file.h"
#include "host/files/user_paths.h"
#include "host/state/rewind_ring.h"

namespace {

const std::string kRoms = std::string(ZW_TESTDATA_DIR) + "/roms/";

bool Start(ConsoleMachine& machine, const std::string& cartridge, uint32_t frames) {
  if (machine.Initialize() == 0 ||
      machine.LoadBios(ReadImageFile((ExecutableDirectory() + "COLECO.ROM"),
                                     ConsoleMachine::kMaxBiosLength)) == 0 ||
      machine.LoadCartridge(ReadImageFile(cartridge, ConsoleMachine::kMaxCartridgeLength)) == 0) {
    std::fprintf(stderr, "bench_state: %s: %s\n", cartridge.c_str(),
                 machine.GetLoadProblem().c_str());
    return false;
  }
  machine.SetSpeedControl(NmiControlType::Fixed, ConsoleMachine::kDefaultNmiFrequency);
  machine.Run(frames * ConsoleMachine::kDefaultPeriodCycles);
  return true;
}

// The median of many timings of `work`, in microseconds.
template <typename Work>
double MedianMicroseconds(Work work) {
  std::vector<double> times;
  for (int i = 0; i < 301; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  ConsoleMachine machine;
  if (!Start(machine, kRoms + "cvbasic_bank_128k.rom", 300)) return 1;
  const CartridgeDigest digest = DigestOfCartridge(machine);
  std::vector<uint8_t> image;
  const double save = MedianMicroseconds([&] { image = SaveStateImage(machine, digest); });
  std::string problem;
  bool loaded = true;
  const double load = MedianMicroseconds([&] {
    loaded = LoadStateImage(machine, digest, image.data(), image.size(), &problem) && loaded;
  });
  if (!loaded) {
    std::fprintf(stderr, "bench_state: the state did not load: %s\n", problem.c_str());
    return 1;
  }
  std::printf("state-save-us %.1f us\n", save);
  std::printf("state-load-us %.1f us\n", load);

  // 20 s at 60 frames per second, a state every second frame.
  ConsoleMachine game;
  if (!Start(game, kRoms + "pvcollib_bunny.rom", 0)) return 1;
  RewindRing ring(600, 64u << 20);
  // Played: the joystick turns every half second, the fire button now and then.
  constexpr uint32_t kDirections[] = {ControllerInput::kRight, ControllerInput::kUp,
                                      ControllerInput::kLeft, ControllerInput::kDown};
  for (int i = 0; i < 600; ++i) {
    const uint32_t fire = i % 40 < 5 ? ControllerInput::kFireLeft : 0;
    game.GetControllers().SetInput(0, {kDirections[(i / 15) % 4] | fire});
    game.Run(2 * ConsoleMachine::kDefaultPeriodCycles);
    ring.Push(game.SaveState());
  }
  std::printf("rewind-ring-mb %.2f MB\n", static_cast<double>(ring.Bytes()) / (1 << 20));
  return 0;
}
