// SPDX-License-Identifier: MIT
// libFuzzer entry: a state image as the desktop program and the runner load it (the image
// checks, then the machine's sections) into a machine running the demo cartridge, as given
// and with its header made consistent again. A refusal must leave the machine as it was; a
// state that loads must run its next period as a period of this machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Rig {
  Rig() {
    const std::vector<uint8_t> bios = fuzz::BuildFile("COLECO.ROM");
    const std::vector<uint8_t> demo = fuzz::BuildFile("demo.rom");
    if (machine.Initialize() == 0 ||
        machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())) == 0 ||
        machine.LoadCartridgeData(demo.data(), static_cast<uint32_t>(demo.size())) == 0) {
      std::abort();
    }
    machine.Reset();
    machine.Run(30 * ConsoleMachine::kDefaultPeriodCycles);
    start = machine.SaveState();
    cartridge = DigestOfCartridge(machine);
  }
  ConsoleMachine machine;
  std::vector<uint8_t> start;
  CartridgeDigest cartridge{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  ConsoleMachine& machine = rig.machine;
  for (const bool resealed : {false, true}) {
    if (!machine.LoadState(rig.start.data(), rig.start.size())) std::abort();
    const std::vector<uint8_t> bytes = resealed ? fuzz::Resealed(data, size, rig.cartridge)
                                                : std::vector<uint8_t>(data, data + size);
    std::string problem;
    if (!LoadStateImage(machine, rig.cartridge, bytes.data(), bytes.size(), &problem)) {
      if (problem.empty() || machine.SaveState() != rig.start) std::abort();
      continue;
    }
    StateHeader header;
    if (!ReadStateHeader(bytes.data(), bytes.size(), header) || header.imageSize > bytes.size()) {
      std::abort();
    }
    // The period left is one this machine runs: the next boundary comes within it.
    const uint32_t left = machine.GetCyclesLeft();
    if (left > machine.GetLongestPeriod()) std::abort();
    const uint32_t before = machine.GetCpu().GetCycleCounter();
    const uint32_t ran = machine.Run(left + 1) - before;
    if (ran > left + 1 + 1024) std::abort();
  }
  return 0;
}
