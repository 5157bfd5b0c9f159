// SPDX-License-Identifier: MIT
// What the debugger window shows of the machine, copied at one moment under EmulationLock
// (between slices, at most once a frame), so that the views are drawn without the lock and
// the emulation is held only for the copy.
//
// Threads: Capture on the thread holding EmulationLock; the rest on any thread, on the
// snapshot's own data.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/debug/machine_debugger.h"
#include "core/z80/z80_cpu.h"

class EmulationSession;
class SymbolTable;

struct MachineSnapshot {
  bool valid = false;
  Z80Registers regs{};
  uint32_t cycle = 0;
  uint8_t halted = 0;
  uint64_t frames = 0;
  // The 64 KB as the CPU sees them now (Peek: no bank switch), and the bank selected.
  std::array<uint8_t, Z80Cpu::kMemorySize> memory{};
  bool banked = false;
  uint32_t bank = 0;
  uint32_t banks = 0;
  std::array<uint8_t, 0x4000> vram{};
  std::array<uint8_t, 8> vdpRegisters{};
  uint8_t vdpStatus = 0;
  uint16_t vdpAddress = 0;
  std::array<uint32_t, 16> palette{};
  // The sound chips: the console's SN76489A (periods, attenuations, noise) and the
  // module's AY-3-8910 registers.
  std::array<uint16_t, 3> tonePeriods{};
  std::array<uint8_t, 4> attenuations{};
  uint8_t noise = 0;
  bool modulePresent = false;
  std::array<uint8_t, 16> ayRegisters{};
  // The debugger's state.
  bool stopped = false;
  QString stopText;
  std::vector<Breakpoint> breakpoints;

  // Copies the machine; under EmulationLock.
  void Capture(EmulationSession& session, const SymbolTable* symbols);
  uint8_t Read(uint16_t address) const { return memory[address]; }
};

// The texts and pictures of the views, from a snapshot.
namespace snapshot_views {

// 16 bytes a line, "ADDR  00 11 ... FF  ascii"; `first` and `count` in the span.
QString HexDump(const uint8_t* bytes, uint32_t first, uint32_t count);
// R0-R7 with their fields, the status, the mode and the tables' addresses.
QString VdpText(const MachineSnapshot& snapshot);
// The sprite attribute table: 32 lines of Y, X, name, colour and the early clock, up to
// the terminator (Y = $D0), with the status's fifth-sprite and collision flags.
QString SpriteText(const MachineSnapshot& snapshot);
QString SoundText(const MachineSnapshot& snapshot);
// The pattern table as 16 x 16 patterns of 8 x 8 (the first third's in Graphics 2), in
// Graphics 1's colours for each group of eight, or the text colours.
QImage PatternImage(const MachineSnapshot& snapshot);
// The sprites as the chip draws them over the backdrop (256 x 192, every sprite to the
// terminator, the earlier over the later, sizes and magnification from R1).
QImage SpriteImage(const MachineSnapshot& snapshot);
// The name table as the chip would show it from the tables, in Graphics 1 and 2 and text
// (multicolour as blocks): 256 x 192 (text 240 x 192), no sprites.
QImage NameTableImage(const MachineSnapshot& snapshot);

}  // namespace snapshot_views
