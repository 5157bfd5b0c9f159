// SPDX-License-Identifier: MIT
// A console as the headless runner runs it, for the save-state tests: slices of the
// runner's length, the controllers driven by a pattern of the frame number, and running
// hashes of every frame's pixels and of the machine's sound.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "host/files/image_file.h"

class StateRig {
 public:
  static constexpr uint32_t kSliceCycles = 23866;
  static constexpr uint32_t kAudioRate = 48000;

  // With the open boot ROM of the build and `cartridge` (a path); Ok() tells.
  explicit StateRig(const std::string& cartridge, bool withAudio = true, bool module = true) {
    if (withAudio) machine.GetSoundMix().SetOutputRate(kAudioRate);
    machine.SetSuperGameModule(module);
    ok = machine.Initialize() == 1 &&
         machine.LoadBios(ReadImageFile(std::string(ZW_BIN_DIR) + "/COLECO.ROM",
                                        ConsoleMachine::kMaxBiosLength)) > 0 &&
         machine.LoadCartridge(ReadImageFile(cartridge, ConsoleMachine::kMaxCartridgeLength)) > 0;
    machine.SetSpeedControl(NmiControlType::Fixed, ConsoleMachine::kDefaultNmiFrequency);
    machine.SetFrameCallback(&StateRig::OnFrame, this);
    if (withAudio) machine.EnableSound(1);
  }
  bool Ok() const { return ok; }

  // Runs slices until `count` more frames are complete. Both hashes count from the last
  // ResetHashes, so that two rigs compare from the same point.
  void RunFrames(uint32_t count) {
    const uint32_t target = frames + count;
    while (frames < target) {
      Drive();
      machine.Run(kSliceCycles);
      std::vector<int16_t> chunk;
      samples += machine.GetSoundMix().TakeSamples(chunk);
      for (const int16_t sample : chunk) audioHash = Mix(audioHash, uint16_t(sample), 2);
    }
  }
  // The sound of the next `cycles`, outside the frames' accounting.
  std::vector<int16_t> Render(uint32_t cycles) {
    machine.Run(cycles);
    std::vector<int16_t> out;
    machine.GetSoundMix().TakeSamples(out);
    return out;
  }
  void ResetHashes() {
    std::vector<int16_t> dropped;
    machine.GetSoundMix().TakeSamples(dropped);
    samples = 0;
    frameHash = audioHash = kFnvBasis;
  }

  ConsoleMachine machine;
  uint32_t frames = 0;  // completed since the rig started (a loaded rig sets it)
  uint64_t frameHash = kFnvBasis;
  uint64_t audioHash = kFnvBasis;
  uint64_t samples = 0;

 private:
  static constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
  static uint64_t Mix(uint64_t hash, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
    return hash;
  }
  static void OnFrame(void* context) {
    auto* self = static_cast<StateRig*>(context);
    ++self->frames;
    std::array<uint8_t, 272 * 208> frame{};
    self->machine.GetVideoProcessor().Render(frame.data(), 8, 272, nullptr);
    for (const uint8_t pixel : frame) self->frameHash = Mix(self->frameHash, pixel, 1);
  }
  // Every direction, both fire buttons and some keypad keys in turn, 12 frames each, so
  // that the programs which wait for input move on.
  void Drive() {
    using In = ControllerInput;
    static constexpr std::array<uint32_t, 8> kDirections = {
        In::kRight, 0, In::kLeft, In::kUp, In::kDown, 0, In::kUp | In::kRight, 0};
    static constexpr std::array<uint32_t, 6> kButtons = {0, In::kFireLeft,  In::Keypad(1),
                                                         0, In::kFireRight, In::kStar};
    const uint32_t step = frames / 12;
    for (int controller = 0; controller < 2; ++controller) {
      machine.GetControllers().SetInput(controller, {kDirections[(step + controller) % 8] |
                                                     kButtons[(step / 2 + controller) % 6]});
    }
  }

  bool ok = false;
};
