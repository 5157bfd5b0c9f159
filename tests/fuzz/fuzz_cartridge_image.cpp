// SPDX-License-Identifier: MIT
// libFuzzer entry: a cartridge image as the machine takes it (the board its rules choose, or
// the refusal's reason), then a slice of its code run from its start address, so that
// random code and port sequences meet the boards, the chips and the memory map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/machine/console_machine.h"

namespace {

// A boot ROM that starts the cartridge at once: LD HL,(800Ah); JP (HL).
constexpr uint8_t kStarter[] = {0x2A, 0x0A, 0x80, 0xE9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ConsoleMachine::kMaxCartridgeLength) return -1;
  ConsoleMachine machine;
  if (machine.Initialize() == 0 || machine.LoadBiosData(kStarter, sizeof kStarter) == 0) {
    std::abort();
  }
  const uint32_t length = static_cast<uint32_t>(size);
  if (machine.LoadCartridgeData(data, length) == 0) {
    // A refusal says why and leaves no cartridge behind.
    if (machine.GetLoadProblem().empty() || machine.GetCartridgeImage() != nullptr) std::abort();
    return 0;
  }
  if (machine.GetCartridgeLength() != length) std::abort();
  machine.Reset();
  machine.Run(20000);
  return 0;
}
