#include "frontends/libretro/machine_state.h"

#include "core/machine/state_image.h"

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
  // Attached or removed at the machine's next reset.
  machine.SetSuperGameModule(options.superGameModule);
}

RamRegion GetRamRegion(ConsoleMachine& machine) {
  return {machine.GetMemoryMap().GetRam(), 0x6000, 0x400};
}
