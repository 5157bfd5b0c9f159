// SPDX-License-Identifier: MIT
// A console whose whole memory map holds NOPs (4 cycles each), so that period boundaries
// are easy to follow: a boot ROM and a cartridge of zeros (the cartridge's header bytes,
// LD D,L and XOR D, take 4 cycles too), the empty area reading 0x00 and the RAM zeroed.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/machine/console_machine.h"

// The RAM only, as a Reset fills it with 0xFF (RST 38h).
inline void ZeroRam(ConsoleMachine& machine) {
  for (uint32_t a = 0x6000; a < 0x8000; ++a) machine.GetCpu().WriteMemory(a, 0x00);
}

// After Initialize.
inline void FillWithNops(ConsoleMachine& machine) {
  const std::vector<uint8_t> bios(0x2000, 0x00);
  std::vector<uint8_t> cartridge(0x8000, 0x00);
  cartridge[0] = 0x55;
  cartridge[1] = 0xAA;
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
  ASSERT_NE(machine.LoadCartridgeData(cartridge.data(), static_cast<uint32_t>(cartridge.size())),
            0u);
  ZeroRam(machine);
}
