// SPDX-License-Identifier: MIT
#include "core/machine/console_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files/image_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Image(size_t size, uint8_t b0, uint8_t b1, uint8_t fill = 0x11) {
  std::vector<uint8_t> bytes(size, fill);
  if (size > 0) bytes[0] = b0;
  if (size > 1) bytes[1] = b1;
  return bytes;
}

class MachineTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(machine.Initialize(), 1); }
  uint8_t Mem(uint32_t address) {
    return machine.GetCpu().ReadMemory(static_cast<uint16_t>(address));
  }

  TempDir dir;
  ConsoleMachine machine;
};

// Before Initialize there is no memory: every operation that would touch it does nothing.
TEST(UninitializedMachine, ResetAndRunDoNothing) {
  ConsoleMachine machine;
  machine.Reset();
  EXPECT_EQ(machine.Run(1000), 0u);
  EXPECT_EQ(machine.GetCpu().GetMemory(), nullptr);
}

TEST_F(MachineTest, InitializeAttachesDevicesInOrderAndOnlyOnce) {
  Z80Cpu& cpu = machine.GetCpu();
  EXPECT_EQ(cpu.InputMapEntry(0xA0), 0);
  EXPECT_EQ(cpu.OutputMapEntry(0xBF), 0);
  EXPECT_EQ(cpu.InputMapEntry(0xE0), 1);
  EXPECT_EQ(cpu.OutputMapEntry(0xC0), 1);
  EXPECT_EQ(cpu.OutputMapEntry(0x9F), 1);
  EXPECT_EQ(cpu.OutputMapEntry(0xE0), 2);
  EXPECT_EQ(cpu.DeviceAt(3), &machine.GetMemoryMap());
  EXPECT_EQ(cpu.OutputMapEntry(0x53), 3);
  EXPECT_EQ(cpu.OutputMapEntry(0x7F), 3);
  EXPECT_EQ(cpu.DeviceAt(4), &machine.GetAy8910());
  EXPECT_EQ(cpu.OutputMapEntry(0x50), 4);
  EXPECT_EQ(cpu.OutputMapEntry(0x51), 4);
  EXPECT_EQ(cpu.InputMapEntry(0x52), 4);
  EXPECT_EQ(cpu.InputMapEntry(0x00), -1);
  EXPECT_EQ(cpu.InputMapEntry(0xC5), -1);
  EXPECT_EQ(cpu.InputMapEntry(0x53), -1);
  EXPECT_EQ(cpu.DeviceAt(5), nullptr);
  const uint8_t* memory = cpu.GetMemory();
  EXPECT_EQ(machine.Initialize(), 1);
  EXPECT_EQ(cpu.GetMemory(), memory);
  EXPECT_EQ(cpu.OutputMapEntry(0x53), 3);
  EXPECT_EQ(cpu.DeviceAt(5), nullptr);
  EXPECT_EQ(cpu.regs.pc, 0);
  EXPECT_EQ(cpu.regs.sp, 0xF000);
  EXPECT_EQ(Mem(0x1234), 0xFF);
  EXPECT_EQ(Mem(0x6000), 0xFF);
}

TEST_F(MachineTest, RefusedCartridgeLeavesLoadedOneAndMemoryUntouched) {
  const std::string good = dir.Write("good.rom", Image(0x100, 0x55, 0xAA, 0x42));
  ASSERT_EQ(machine.LoadCartridge(ReadImageFile(good, ConsoleMachine::kMaxCartridgeLength)),
            0x100u);
  machine.GetCpu().WriteMemory(0x7000, 0x77);

  const std::string bad = dir.Write("bad.rom", Image(0x200, 0x12, 0x34, 0x99));
  for (const std::string& path : {bad, (dir.path / "missing.rom").string(), dir.path.string()}) {
    EXPECT_EQ(machine.LoadCartridge(ReadImageFile(path, ConsoleMachine::kMaxCartridgeLength)), 0u)
        << path;
  }
  EXPECT_EQ(machine.LoadCartridge(ReadImageFile(nullptr, ConsoleMachine::kMaxCartridgeLength)), 0u);
  EXPECT_EQ(machine.GetCartridgeLength(), 0x100u);
  EXPECT_EQ(Mem(0x8000), 0x55);
  EXPECT_EQ(Mem(0x80FF), 0x42);
  EXPECT_EQ(Mem(0x8100), 0xFF);
  EXPECT_EQ(Mem(0x7000), 0x77);

  machine.Reset();
  EXPECT_EQ(Mem(0x80FF), 0x42);
  EXPECT_EQ(Mem(0x7000), 0xFF);
}

// Files that are no image are refused with the reason, whatever their kind, and leave the
// loaded cartridge in place; a FIFO is refused at once rather than waited on. (The clauses
// of images no board takes are tested with the boards; one here proves the path.)
TEST_F(MachineTest, UnusableFilesAreRefusedWithTheirReason) {
  const std::string good = dir.Write("good.rom", Image(0x4000, 0xAA, 0x55, 0x22));
  ASSERT_EQ(machine.LoadCartridge(ReadImageFile(good, ConsoleMachine::kMaxCartridgeLength)),
            0x4000u);
  EXPECT_EQ(machine.GetLoadProblem(), "");
  const std::string fifo = (dir.path / "pipe.rom").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* problem;
  } cases[] = {
      {dir.Write("huge.rom", Image(0x104000, 0x00, 0x0B)),
       "it is 1064960 bytes long, more than the 1048576 such an image can have"},
      {dir.Write("empty.rom", std::vector<uint8_t>{}), "the file is empty"},
      {dir.Write("text.rom", Image(16, 0x12, 0x34)),
       "it has no cartridge header: it starts with 12 34, not AA 55 or 55 AA"},
      {(dir.path / "missing.rom").string(), "the file does not exist"},
      {dir.path.string(), "it is a directory, not a regular file"},
      {fifo, "it is not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(machine.LoadCartridge(ReadImageFile(c.path, ConsoleMachine::kMaxCartridgeLength)), 0u)
        << c.path;
    EXPECT_EQ(machine.GetLoadProblem(), c.problem) << c.path;
    EXPECT_EQ(machine.GetCartridgeLength(), 0x4000u) << c.path;
    EXPECT_EQ(Mem(0x8002), 0x22) << c.path;
  }
  const std::string bigBios = dir.Write("bios.rom", Image(0x2001, 0x31, 0x00));
  EXPECT_EQ(machine.LoadBios(ReadImageFile(bigBios, ConsoleMachine::kMaxBiosLength)), 0u);
  EXPECT_EQ(machine.GetLoadProblem(),
            "it is 8193 bytes long, more than the 8192 such an image can have");
  EXPECT_EQ(machine.LoadBios(ReadImageFile(fifo, ConsoleMachine::kMaxBiosLength)), 0u);
}

TEST_F(MachineTest, BiosFailuresKeepNoImage) {
  const std::string bios = dir.Write("bios.rom", std::vector<uint8_t>(0x2000, 0xB0));
  ASSERT_EQ(machine.LoadBios(ReadImageFile(bios, ConsoleMachine::kMaxBiosLength)), 0x2000u);
  EXPECT_EQ(Mem(0x1FFF), 0xB0);

  const std::string empty = dir.Write("empty.rom", std::vector<uint8_t>{});
  for (const std::string& path : {empty, (dir.path / "missing.rom").string(), dir.path.string()}) {
    EXPECT_EQ(machine.LoadBios(ReadImageFile(path, ConsoleMachine::kMaxBiosLength)), 0u) << path;
    EXPECT_EQ(machine.GetBiosImage(), nullptr);
  }
  machine.Reset();
  EXPECT_EQ(Mem(0x0000), 0xFF);
  EXPECT_EQ(Mem(0x1FFF), 0xFF);

  const std::string one = dir.Write("one.rom", std::vector<uint8_t>{0x3E});
  EXPECT_EQ(machine.LoadBios(ReadImageFile(one, ConsoleMachine::kMaxBiosLength)), 1u);
  EXPECT_EQ(Mem(0x0000), 0x3E);
}

// Writes into the boot ROM and the cartridge are ignored; Reset refills the RAM only.
TEST_F(MachineTest, RomWritesAreIgnoredAndResetFillsTheRam) {
  const std::string bios = dir.Write("bios.rom", std::vector<uint8_t>(0x2000, 0xB0));
  const std::string cart = dir.Write("cart.rom", Image(0x4000, 0xAA, 0x55, 0xCC));
  ASSERT_NE(machine.LoadBios(ReadImageFile(bios, ConsoleMachine::kMaxBiosLength)), 0u);
  ASSERT_NE(machine.LoadCartridge(ReadImageFile(cart, ConsoleMachine::kMaxCartridgeLength)), 0u);
  Z80Cpu& cpu = machine.GetCpu();
  cpu.WriteMemory(0x0010, 0x00);
  cpu.WriteMemory(0x8010, 0x00);
  cpu.WriteMemory(0x6000, 0x00);
  cpu.regs.pc = 0x4321;
  EXPECT_EQ(Mem(0x0010), 0xB0);
  EXPECT_EQ(Mem(0x8010), 0xCC);
  EXPECT_EQ(Mem(0x6000), 0x00);
  machine.Reset();
  EXPECT_EQ(Mem(0x6000), 0xFF);
  EXPECT_EQ(cpu.regs.pc, 0);
}

}  // namespace
