// SPDX-License-Identifier: MIT
// The console's memory map through the CPU's own accesses: RAM mirrors, ignored ROM writes,
// the empty area and the Super Game Module's RAM. The cartridge boards' own layouts and
// selects are tested with the boards (tests/core/cartridge).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "tests/support/mapped_machine.h"

namespace {

using MemoryMap = MappedMachine;

TEST_F(MemoryMap, RamMirrorsRomAndEmptyArea) {
  std::vector<uint8_t> cartridge(0x100, 0xCA);
  cartridge[0] = 0xAA;
  cartridge[1] = 0x55;
  ASSERT_EQ(Load(cartridge), 0x100u);
  const struct {
    uint16_t write;
    uint8_t value;
    std::vector<uint16_t> reads;
    uint8_t expected;
  } cases[] = {
      // The 1 KB of RAM at 0x6000 shows on every 1 KB up to 0x7FFF.
      {0x6000, 0x12, {0x6000, 0x6400, 0x6C00, 0x7C00}, 0x12},
      {0x7FFF, 0x34, {0x63FF, 0x6BFF, 0x7FFF}, 0x34},
      // Nothing at 0x2000-0x5FFF: reads 0x00, writes go nowhere.
      {0x2000, 0x56, {0x2000, 0x3FFF, 0x5FFF}, 0x00},
      // Boot ROM and cartridge keep their bytes.
      {0x0000, 0x78, {0x0000, 0x1FFF}, kBiosByte},
      {0x8002, 0x9A, {0x8002, 0x80FF}, 0xCA},
  };
  for (const auto& c : cases) {
    Write(c.write, c.value);
    for (const uint16_t at : c.reads) EXPECT_EQ(Read(at), c.expected) << std::hex << at;
  }
  EXPECT_EQ(Read(0x8000), 0xAA);
}

TEST_F(MemoryMap, NoImagesReadFF) {
  ConsoleMachine bare;
  ASSERT_EQ(bare.Initialize(), 1);
  for (const uint16_t at : {0x0000, 0x1FFF, 0x8000, 0xFFFF}) {
    EXPECT_EQ(bare.GetCpu().ReadMemory(at), 0xFF) << std::hex << at;
  }
  EXPECT_STREQ(bare.GetCartridgeBoardName(), "none");
  // A boot ROM shorter than 8 KB: the rest of its area reads 0xFF.
  const uint8_t one = 0x3E;
  ASSERT_EQ(bare.LoadBiosData(&one, 1), 1u);
  EXPECT_EQ(bare.GetCpu().ReadMemory(0x0000), 0x3E);
  EXPECT_EQ(bare.GetCpu().ReadMemory(0x0001), 0xFF);
}

TEST_F(MemoryMap, ModuleUpperRamHidesTheConsoleRamAndGivesItBack) {
  EXPECT_TRUE(machine.IsSuperGameModulePresent());
  Write(0x6000, 0x11);
  Out(0x53, 0x01);
  EXPECT_EQ(Read(0x6000), 0xFF);
  EXPECT_EQ(machine.GetMemoryMap().GetRam()[0], 0x11);
  const struct {
    uint16_t address;
    uint8_t value;
  } writes[] = {{0x2000, 0x22}, {0x5FFF, 0x33}, {0x6000, 0x44}, {0x6400, 0x55}, {0x7FFF, 0x66}};
  for (const auto& w : writes) Write(w.address, w.value);
  for (const auto& w : writes) EXPECT_EQ(Read(w.address), w.value) << std::hex << w.address;
  EXPECT_EQ(machine.GetMemoryMap().GetRam()[0], 0x11);

  Out(0x53, 0x00);
  for (const uint16_t at : {0x6000, 0x6400, 0x7C00}) EXPECT_EQ(Read(at), 0x11) << std::hex << at;
  EXPECT_EQ(Read(0x2000), 0x00);
  // Other bits of the port do not matter; the module's RAM kept its bytes.
  Out(0x53, 0xFF);
  EXPECT_EQ(Read(0x6400), 0x55);
  Out(0x53, 0xFE);
  EXPECT_EQ(Read(0x6400), 0x11);
}

TEST_F(MemoryMap, ModuleLowerRamReplacesTheBootRomOnItsOwn) {
  Out(0x7F, 0x0D);
  EXPECT_TRUE(machine.GetMemoryMap().IsLowerRamOn());
  EXPECT_EQ(Read(0x0000), 0xFF);
  Write(0x0000, 0x77);
  Write(0x1FFF, 0x88);
  EXPECT_EQ(Read(0x0000), 0x77);
  EXPECT_EQ(Read(0x1FFF), 0x88);
  EXPECT_EQ(Read(0x2000), 0x00);  // the upper RAM stays off
  Out(0x7F, 0x0F);
  EXPECT_EQ(Read(0x0000), kBiosByte);
  Out(0x7F, 0x0D);
  EXPECT_EQ(Read(0x0000), 0x77);

  // Reset: both off, the module's RAM refilled.
  Out(0x53, 0x01);
  machine.Reset();
  EXPECT_FALSE(machine.GetMemoryMap().IsLowerRamOn());
  EXPECT_FALSE(machine.GetMemoryMap().IsUpperRamOn());
  EXPECT_EQ(Read(0x0000), kBiosByte);
  Out(0x7F, 0x0D);
  EXPECT_EQ(Read(0x0000), 0xFF);
}

TEST_F(MemoryMap, WithoutTheModuleItsPortsDoNothing) {
  machine.SetSuperGameModule(false);
  // Taken at the next reset only.
  Out(0x53, 0x01);
  EXPECT_TRUE(machine.GetMemoryMap().IsUpperRamOn());
  machine.Reset();
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  Write(0x6000, 0x11);
  Out(0x53, 0x01);
  Out(0x7F, 0x0D);
  Write(0x2000, 0x22);
  EXPECT_EQ(Read(0x2000), 0x00);
  EXPECT_EQ(Read(0x6000), 0x11);
  EXPECT_EQ(Read(0x6400), 0x11);
  EXPECT_EQ(Read(0x0000), kBiosByte);

  machine.SetSuperGameModule(true);
  machine.Reset();
  Out(0x53, 0x01);
  Write(0x2000, 0x22);
  EXPECT_EQ(Read(0x2000), 0x22);
}

// Set before Initialize, the setting holds from power-on.
TEST(MemoryMapPowerOn, ModuleSettingBeforeInitialize) {
  ConsoleMachine machine;
  machine.SetSuperGameModule(false);
  ASSERT_EQ(machine.Initialize(), 1);
  EXPECT_FALSE(machine.IsSuperGameModulePresent());
  machine.GetCpu().OutputPort(0x53, 0x01);
  EXPECT_EQ(machine.GetCpu().ReadMemory(0x2000), 0x00);
}

}  // namespace
