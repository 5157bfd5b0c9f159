#include "libretro/machine_state.h"

#include "host/state_file.h"

bool SaveMachineState(ConsoleMachine& machine, std::vector<uint8_t>& blob) {
  blob = SaveStateImage(machine);
  return !blob.empty();
}

bool LoadMachineState(ConsoleMachine& machine, const uint8_t* data, size_t size,
                      std::string& problem) {
  return LoadStateImage(machine, data, size, &problem);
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
