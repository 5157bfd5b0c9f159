// SPDX-License-Identifier: MIT
// A console with a boot ROM of one repeated byte, for driving its memory map and the
// cartridge boards through the CPU's own accesses.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/machine/console_machine.h"

class MappedMachine : public testing::Test {
 protected:
  static constexpr uint8_t kBiosByte = 0xB0;

  void SetUp() override {
    ASSERT_EQ(machine.Initialize(), 1);
    const std::vector<uint8_t> bios(0x2000, kBiosByte);
    ASSERT_EQ(machine.LoadBiosData(bios.data(), 0x2000), 0x2000u);
  }
  uint32_t Load(const std::vector<uint8_t>& image) {
    return machine.LoadCartridgeData(image.data(), static_cast<uint32_t>(image.size()));
  }
  uint8_t Read(uint16_t address) { return cpu.ReadMemory(address); }
  void Write(uint16_t address, uint8_t value) { cpu.WriteMemory(address, value); }
  uint8_t Peek(uint16_t address) { return machine.GetMemoryMap().Peek(address); }
  void Out(uint8_t port, uint8_t value) { cpu.OutputPort(port, value); }

  ConsoleMachine machine;
  Z80Cpu& cpu = machine.GetCpu();
};
