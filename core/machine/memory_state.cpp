// SPDX-License-Identifier: MIT
// The memory map's part of the machine state: the console's RAM, the Super Game Module
// (attached or not, its RAM and what ports 0x53 and 0x7F selected) and the cartridge
// board's part (see CartridgeBoard::SaveState: the MegaCart's selected bank). The boot ROM
// and the cartridge are images, not state; the pages are mapped again from what is loaded.
#include <algorithm>

#include "core/bus/state_stream.h"
#include "core/machine/console_memory.h"

void ConsoleMemory::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  out.U8(modulePresent ? 1 : 0);
  out.U8(upperRamOn ? 1 : 0);
  out.U8(lowerRamOn ? 1 : 0);
  if (board != nullptr) {
    board->SaveState(out);
  } else {
    out.U32(0);
  }
  // The console's RAM, then the module's lower and upper RAM.
  out.Bytes(rams);
  out.End();
}

bool ConsoleMemory::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  const uint8_t present = in.U8();
  const uint8_t upper = in.U8();
  const uint8_t lower = in.U8();
  in.Check(present <= 1 && upper <= 1 && lower <= 1, "a switch is neither 0 nor 1");
  in.Check(present != 0 || (upper == 0 && lower == 0),
           "the module's RAM is switched on without the module");
  // The board assigns its part itself, when the reader is applying.
  if (board != nullptr) {
    board->LoadState(in);
  } else {
    uint32_t bank = 0;
    CartridgeBoard::ReadBank(in, 0, bank);
  }
  const uint8_t* console = in.Bytes(kRamSize);
  const uint8_t* low = in.Bytes(kModuleLowerSize);
  const uint8_t* high = in.Bytes(kModuleUpperSize);
  if (!in.End() || !in.Applying()) return in.Ok();
  modulePresent = present != 0;
  upperRamOn = upper != 0;
  lowerRamOn = lower != 0;
  std::copy_n(console, kRamSize, GetRam());
  std::copy_n(low, kModuleLowerSize, GetModuleLowerRam());
  std::copy_n(high, kModuleUpperSize, GetModuleUpperRam());
  MapLow();
  MapMiddle();
  return true;
}
