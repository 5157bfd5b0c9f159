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
  // Attached or removed at the machine's next reset.
  machine.SetSuperGameModule(options.superGameModule);
}

RamRegion GetRamRegion(ConsoleMachine& machine) {
  return {machine.GetMemoryMap().GetRam(), 0x6000, 0x400};
}
