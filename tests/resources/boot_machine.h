// SPDX-License-Identifier: MIT
// A ConsoleMachine running the built boot ROM, with the sound chip's port writes recorded
// and small helpers to build test cartridges and read the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "host/files/image_file.h"
#include "tests/resources/rom_images.h"
#include "tests/support/temp_dir.h"

inline constexpr uint32_t kPeriod = ConsoleMachine::kDefaultPeriodCycles;

// Records every byte written to the sound chip's ports.
class SoundSpy : public PortDevice {
 public:
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int, uint8_t value) override { writes.push_back(value); }
  void Reset() override {}

  std::vector<uint8_t> writes;
};

// A cartridge image at 0x8000: header, start address 0x8040, RST slots that return and an
// NMI slot that returns with RETN, then whatever the test puts in.
class CartImage {
 public:
  static constexpr uint16_t kStart = 0x8040;

  explicit CartImage(uint8_t b0 = 0x55, uint8_t b1 = 0xAA) : bytes(0x200, 0x00) {
    bytes[0] = b0;
    bytes[1] = b1;
    Put(0x800A, {kStart & 0xFF, kStart >> 8});
    for (uint16_t slot = 0x800C; slot < 0x8021; slot += 3) Put(slot, {0xC9});
    Put(0x8021, {0xED, 0x45});
  }
  void Put(uint16_t address, std::initializer_list<uint8_t> code) {
    size_t at = address - 0x8000u;
    if (bytes.size() < at + code.size()) bytes.resize(at + code.size(), 0x00);
    for (uint8_t b : code) bytes[at++] = b;
  }
  void PutText(uint16_t address, const std::string& text) {
    for (char c : text) Put(address++, {static_cast<uint8_t>(c)});
  }

  std::vector<uint8_t> bytes;
};

class BootMachine : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(machine.Initialize(), 1);
    // The port map Initialize builds, with the spy in the sound generator's place.
    Z80Cpu& cpu = machine.GetCpu();
    cpu.DetachAll();
    ASSERT_NE(cpu.RegisterInputPorts(0xA0, 32, &machine.GetVideoProcessor()), 0u);
    ASSERT_NE(cpu.RegisterOutputPorts(0xA0, 32, &machine.GetVideoProcessor()), 0u);
    ASSERT_NE(cpu.RegisterInputPorts(0xE0, 32, &machine.GetControllers()), 0u);
    ASSERT_NE(cpu.RegisterOutputPorts(0xC0, 32, &machine.GetControllers()), 0u);
    ASSERT_NE(cpu.RegisterOutputPorts(0x80, 32, &machine.GetControllers()), 0u);
    ASSERT_NE(cpu.RegisterOutputPorts(0xE0, 32, &sound), 0u);
    for (const uint8_t port : {ConsoleMemory::kUpperRamPort, ConsoleMemory::kLowerRamPort}) {
      ASSERT_NE(cpu.RegisterOutputPorts(port, 1, &machine.GetMemoryMap()), 0u);
    }
    ASSERT_EQ(machine.LoadBios(ReadImageFile(kBiosPath, ConsoleMachine::kMaxBiosLength)), 0x2000u)
        << kBiosPath << " missing";
  }
  void Insert(const std::vector<uint8_t>& image) {
    const std::string path = temp.Write("cart.rom", image);
    ASSERT_EQ(machine.LoadCartridge(ReadImageFile(path, ConsoleMachine::kMaxCartridgeLength)),
              image.size());
    machine.Reset();
  }
  void InsertFile(const std::string& path) {
    ASSERT_NE(machine.LoadCartridge(ReadImageFile(path, ConsoleMachine::kMaxCartridgeLength)), 0u)
        << path;
    machine.Reset();
  }

  // Runs `count` NMI periods; after the first call each call crosses exactly `count`
  // period boundaries.
  void RunFrames(uint32_t count) { machine.Run(count * kPeriod); }

  // What the CPU would read, without selecting a MegaCart bank.
  uint8_t Mem(uint16_t address) { return machine.GetMemoryMap().Peek(address); }
  uint16_t MemWord(uint16_t address) { return Mem(address) | Mem(address + 1) << 8; }
  const VideoProcessor& Video() { return machine.GetVideoProcessor(); }
  uint8_t Vram(uint32_t address) { return Video().PeekVram(address); }
  std::string VramText(uint32_t address, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>(Vram(address + i));
    return text;
  }
  // Row of the name table as text, with 0 (a cleared cell) shown as a space.
  std::string Row(int row) {
    std::string text = VramText(Video().GetNameTable() + row * 32, 32);
    for (char& c : text) {
      if (c == 0) c = ' ';
    }
    return text;
  }
  static std::string Centred(const std::string& text) {
    const size_t left = (32 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(32 - left - text.size(), ' ');
  }

  ConsoleMachine machine;
  SoundSpy sound;
  TempDir temp{"zw-bootrom"};
};
