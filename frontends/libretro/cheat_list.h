// SPDX-License-Identifier: MIT
// RAM cheats as a libretro front end hands them over (retro_cheat_set): a cheat is one or more
// codes "ADDRESS:VALUE" in hex joined by '+' ("7012:05+7013:00"), each value written into
// the RAM the CPU sees at its address before every frame, so that the program never keeps
// another. Only 0000-7FFF takes them: the boot ROM's area (the module's lower RAM where it
// is switched in), the module's RAM and the console's; the cartridge's area from 8000 is ROM,
// and a write there could switch a bank.
//
// Threads: as the RetroCore that holds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Z80Cpu;

class CheatList {
 public:
  static constexpr uint32_t kFirstRomAddress = 0x8000;

  // Cheat `index` enabled with `code`, or removed when not enabled; it replaces what the
  // index held. A malformed code is refused (false, `problem` says why, as a clause) and
  // the index then holds nothing.
  bool Set(unsigned index, bool enabled, const char* code, std::string& problem);
  void Clear() { cheats.clear(); }
  bool Empty() const { return cheats.empty(); }
  // Every enabled cheat's values written through the CPU's memory map.
  void Apply(Z80Cpu& cpu) const;

 private:
  struct Poke {
    uint16_t address;
    uint8_t value;
  };
  static bool Parse(const std::string& code, std::vector<Poke>& pokes, std::string& problem);

  std::map<unsigned, std::vector<Poke>> cheats;
};
