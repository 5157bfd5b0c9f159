// What the core needs of the machine beyond its public operations, each in one place so
// that the machine's own support plugs in with a few lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "frontends/libretro/core_options.h"

// The machine's save state as a state image (core/machine/state_image.h: the header with the
// cartridge's digest and a checksum, then the machine's payload). Loading checks all of it
// first: a refused state leaves the machine unchanged and `problem` says why.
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
