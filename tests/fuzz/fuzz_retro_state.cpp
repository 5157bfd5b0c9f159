// SPDX-License-Identifier: MIT
// libFuzzer entry: a state as the libretro core takes it from a front end (retro_unserialize:
// the session's image, or an earlier version's with its sound clock behind it), as given
// and with its header made consistent again, into the core running the demo cartridge. A
// refusal must leave the core as it was; after a load, the next frame must hand the front
// end one period's sound, not a burst or a stall.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/digest/sha256.h"
#include "frontends/libretro/retro_core.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

size_t audioFrames = 0;

bool Environment(unsigned command, void*) {
  return command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT;
}
size_t AudioBatch(const int16_t*, size_t frames) {
  audioFrames += frames;
  return frames;
}
void Quiet(retro_log_level, const char*, ...) {}

struct Rig {
  Rig() {
    frontEnd.environment = &Environment;
    frontEnd.audioBatch = &AudioBatch;
    frontEnd.log = &Quiet;
    core = std::make_unique<RetroCore>(frontEnd);
    const std::vector<uint8_t> demo = fuzz::BuildFile("demo.rom");
    retro_game_info game{"demo.rom", demo.data(), demo.size(), nullptr};
    if (!core->Load(game)) std::abort();
    for (int i = 0; i < 30; ++i) core->Run();
    start = core->SaveState();
    // The session names the cartridge by the digest of its image.
    cartridge = Sha256Of(demo.data(), demo.size());
  }
  // What a state holds but the time it was saved at (and the checksum over it).
  std::vector<uint8_t> Contents() {
    const std::vector<uint8_t> state = core->SaveState();
    return {state.begin() + kStateHeaderSize, state.end()};
  }
  FrontEnd frontEnd;
  std::unique_ptr<RetroCore> core;
  std::vector<uint8_t> start;
  CartridgeDigest cartridge{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  static const std::vector<uint8_t> startContents = rig.Contents();
  for (const bool resealed : {false, true}) {
    if (!rig.core->LoadState(rig.start.data(), rig.start.size())) std::abort();
    const std::vector<uint8_t> bytes = resealed ? fuzz::Resealed(data, size, rig.cartridge)
                                                : std::vector<uint8_t>(data, data + size);
    if (!rig.core->LoadState(bytes.data(), bytes.size())) {
      if (rig.Contents() != startContents) std::abort();
      continue;
    }
    audioFrames = 0;
    rig.core->Run();
    // A frame's cycles and an instruction's overrun at 48 kHz, and the sound a state may owe.
    if (audioFrames > 2 * 801) std::abort();
  }
  return 0;
}
