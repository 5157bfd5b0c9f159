// What the core needs of the machine beyond its public operations, each in one place so
// that the machine's own support plugs in with a few lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "libretro/core_options.h"
#include "machine/console_machine.h"

// SAVE STATES: NOT SUPPORTED YET. The machine has no state blob of its own so far; once it
// has, these two wrap it (the front end's serialize_size, serialize and unserialize are
// built on them and need no change). Until then saving gives false with nothing written,
// and loading gives false with the machine unchanged and `problem` saying why.
bool SaveMachineState(ConsoleMachine& machine, std::vector<uint8_t>& blob);
bool LoadMachineState(ConsoleMachine& machine, const uint8_t* data, size_t size,
                      std::string& problem);

// The switches of the options the machine takes: the Super Game Module (at the next reset)
// and the sprite limit. NOT WIRED YET: the machine has neither switch so far.
void ApplyMachineOptions(ConsoleMachine& machine, const CoreOptions& options);

// The console's RAM as the CPU sees it, for the front end's memory map (achievements,
// cheats): the console's 1 KB at 0x6000, mirrored up to 0x7FFF.
struct RamRegion {
  uint8_t* data = nullptr;
  uint16_t start = 0;
  uint32_t length = 0;
};
RamRegion GetRamRegion(ConsoleMachine& machine);
