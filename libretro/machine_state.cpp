#include "libretro/machine_state.h"

bool SaveMachineState(ConsoleMachine&, std::vector<uint8_t>& blob) {
  blob.clear();
  return false;
}

bool LoadMachineState(ConsoleMachine&, const uint8_t*, size_t, std::string& problem) {
  problem = "save states are not supported yet";
  return false;
}

void ApplyMachineOptions(ConsoleMachine& machine, const CoreOptions& options) {
  machine.GetVideoProcessor().SetSpriteLimit(options.spriteLimit);
}

RamRegion GetRamRegion(ConsoleMachine& machine) {
  constexpr uint16_t kRamStart = 0x6000;
  constexpr uint32_t kRamLength = 0x2000;
  uint8_t* memory = machine.GetCpu().GetMemory();
  if (memory == nullptr) return {};
  return {memory + kRamStart, kRamStart, kRamLength};
}
