// SPDX-License-Identifier: MIT
// A minimal CP/M stand-in for the instruction exercisers (zexdoc.com): the program at
// 0x0100, BDOS console output at 0x0005, warm boot at 0x0000.
//
// Both entry points hold an invalid ED sequence, so the trap callback serves them without
// slowing the execution loop: at 0x0005 it prints (C = 2: the character in E, C = 9: the
// string at DE up to '$') and returns to the caller; at 0x0000 it marks the run finished and
// the CPU halts on the HALT behind it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/z80/z80_cpu.h"

namespace z80test {

class ZexHarness {
 public:
  struct Group {
    uint16_t descriptor;  // address of the group's test descriptor
    std::string name;
  };

  // Loads the program; false if the file is missing or does not look like the exerciser.
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> image((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (image.size() < 0x100 || image.size() > 0xE000) return false;
    if (!cpu.Initialize()) return false;
    for (size_t i = 0; i < image.size(); ++i) {
      cpu.WriteMemory(0x100 + static_cast<uint32_t>(i), static_cast<uint8_t>(image[i]));
    }
    // 0x0000: ED 01, HALT. 0x0005: ED 00; its second byte and 0x0007 are also the word at
    // 0x0006, which the program takes as its stack top (0xF000).
    const uint8_t low[8] = {0xED, 0x01, 0x76, 0x00, 0x00, 0xED, 0x00, 0xF0};
    for (uint32_t a = 0; a < 8; ++a) cpu.WriteMemory(a, low[a]);
    cpu.Reset();
    cpu.regs.pc = 0x0100;
    cpu.SetTrapCallback(OnTrap, this);

    // The program starts LD HL,(6) / LD SP,HL / LD DE,msg / LD C,9 / CALL / LD HL,tests.
    if (cpu.ReadMemory(0x011F) != 0x21) return false;
    table = Word(0x0120);
    groups.clear();
    for (uint16_t entry = table;; entry = static_cast<uint16_t>(entry + 2)) {
      const uint16_t descriptor = Word(entry);
      if (descriptor == 0 || groups.size() > 200) break;
      groups.push_back({descriptor, NameOf(descriptor)});
    }
    return !groups.empty();
  }

  // Rewrites the program's table of test pointers to hold only these groups.
  void Select(const std::vector<Group>& chosen) {
    uint16_t entry = table;
    for (const Group& g : chosen) {
      WriteWord(entry, g.descriptor);
      entry = static_cast<uint16_t>(entry + 2);
    }
    WriteWord(entry, 0);
  }

  // Runs until the program's warm boot or until `maxCycles` cycles (64-bit count). The
  // cycles counted end at the warm boot, not with the HALT the slice ends on.
  void Run(uint64_t maxCycles) {
    constexpr uint32_t kSlice = 1'000'000;
    while (!finished && emulatedCycles < maxCycles) {
      const uint32_t before = cpu.GetCycleCounter();
      cpu.Execute(kSlice);
      emulatedCycles += (finished ? finishCounter : cpu.GetCycleCounter()) - before;
    }
  }

  Z80Cpu cpu;
  std::vector<Group> groups;
  std::string output;
  bool finished = false;
  uint64_t emulatedCycles = 0;
  int unexpectedTraps = 0;

 private:
  uint16_t Word(uint16_t a) const {
    return static_cast<uint16_t>(cpu.ReadMemory(a) | cpu.ReadMemory(a + 1) << 8);
  }
  void WriteWord(uint16_t a, uint16_t v) {
    cpu.WriteMemory(a, static_cast<uint8_t>(v));
    cpu.WriteMemory(a + 1u, static_cast<uint8_t>(v >> 8));
  }
  // A descriptor is the flag mask, three 20-byte test vectors and the CRC, then the name.
  std::string NameOf(uint16_t descriptor) const {
    std::string name;
    for (uint16_t a = static_cast<uint16_t>(descriptor + 65); name.size() < 64; ++a) {
      const char ch = static_cast<char>(cpu.ReadMemory(a));
      if (ch == '$') break;
      name += ch;
    }
    return name;
  }

  static int OnTrap(uint32_t address, uint32_t, uint32_t, void* context) {
    auto& self = *static_cast<ZexHarness*>(context);
    Z80Cpu& cpu = self.cpu;
    if (address == 0x0000) {
      self.finished = true;
      self.finishCounter = cpu.GetCycleCounter();
    } else if (address == 0x0005) {
      if (cpu.regs.bc.b.l == 2) {
        self.output += static_cast<char>(cpu.regs.de.b.l);
      } else if (cpu.regs.bc.b.l == 9) {
        for (uint16_t a = cpu.regs.de.w; cpu.ReadMemory(a) != '$' && self.output.size() < 100000;
             ++a) {
          self.output += static_cast<char>(cpu.ReadMemory(a));
        }
      }
      const uint16_t sp = cpu.regs.sp;
      cpu.regs.pc = static_cast<uint16_t>(cpu.ReadMemory(sp) | cpu.ReadMemory(sp + 1) << 8);
      cpu.regs.sp = static_cast<uint16_t>(sp + 2);
    } else {
      ++self.unexpectedTraps;
    }
    return 0;
  }

  uint16_t table = 0;
  uint32_t finishCounter = 0;
};

// The exerciser groups built on forms that are invalid sequences here (IXH, IXL, IYH, IYL
// operands and the DD/FD forms of plain register loads).
inline bool UsesInvalidForms(const std::string& name) {
  for (const char* marker : {"ixh", "ixl", "iyh", "iyl", "<bcdexya>"}) {
    if (name.find(marker) != std::string::npos) return true;
  }
  return false;
}

}  // namespace z80test
