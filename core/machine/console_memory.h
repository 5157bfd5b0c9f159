// SPDX-License-Identifier: MIT
// The console's memory map as the CPU sees it, laid out on the CPU's 1 KB pages, with the
// Super Game Module's RAM and its two memory ports.
//
//   0x0000-0x1FFF  boot ROM (writes ignored), or the module's 8 KB lower RAM
//   0x2000-0x5FFF  empty: reads 0x00, writes ignored; or module RAM
//   0x6000-0x7FFF  the console's 1 KB RAM on every 1 KB; or module RAM (8 KB of its own)
//   0x8000-0xFFFF  the cartridge, as its board lays it out (see CartridgeBoard): ROM pages
//                  read directly (writes ignored), the pages the board handles (the
//                  MegaCart's last one, 0xFC00-0xFFFF) through the memory handler
// Without a boot ROM or a cartridge their areas read 0xFF.
//
// Module ports (output, decoded exactly; ignored without the module):
//   0x53 bit 0 = 1: 24 KB of module RAM at 0x2000-0x7FFF. The console's 1 KB is hidden,
//                   not overwritten, and comes back when the bit is cleared.
//   0x7F bit 1 = 0: 8 KB of module RAM in place of the boot ROM; 1 brings the ROM back. It
//                   applies whether or not 0x53 has turned the upper RAM on.
// Reset: every RAM to 0xFF, both module areas off, the board's Reset (MegaCart bank 0).
//
// Threads: as the ConsoleMachine that owns it; the handler and the ports run on the thread
// inside Run.
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/port_device.h"
#include "core/bus/state_stream.h"
#include "core/cartridge/cartridge_board.h"
#include "core/z80/z80_cpu.h"

class ConsoleMemory : public MemoryHandler, public PortDevice, public CartridgePages {
 public:
  static constexpr StateSection kStateSection{"MEM ", "the memory's state"};
  static constexpr uint8_t kUpperRamPort = 0x53;
  static constexpr uint8_t kLowerRamPort = 0x7F;
  static constexpr std::array<PortRange, 2> kPorts = {
      {{kUpperRamPort, 1, PortDirection::Out}, {kLowerRamPort, 1, PortDirection::Out}}};
  static constexpr uint32_t kBiosSize = 0x2000;
  static constexpr uint32_t kRamSize = 0x400;
  static constexpr uint32_t kModuleLowerSize = 0x2000;
  static constexpr uint32_t kModuleUpperSize = 0x6000;
  // Every RAM in one block, in the order achievement maps number them: the console's 1 KB,
  // then the module's lower 8 KB and its upper 24 KB.
  static constexpr uint32_t kAllRamSize = kRamSize + kModuleLowerSize + kModuleUpperSize;
  static constexpr uint32_t kModuleLowerAt = kRamSize;
  static constexpr uint32_t kModuleUpperAt = kRamSize + kModuleLowerSize;

  explicit ConsoleMemory(Z80Cpu& cpu);
  ConsoleMemory(const ConsoleMemory&) = delete;
  ConsoleMemory& operator=(const ConsoleMemory&) = delete;

  // Puts the console's map on the CPU's pages and makes this the CPU's memory handler.
  void MapInto();
  // `rom`: kBiosSize bytes, or null for none. Kept by the caller while mapped.
  void SetBios(const uint8_t* rom);
  // The cartridge's board, or null for none; kept by the caller while mapped. The board
  // lays its ROM out at once, as it stands.
  void SetCartridge(CartridgeBoard* cartridge);
  // Attaches or removes the module; the areas and ports follow at once (the machine calls
  // it at a reset).
  void SetModulePresent(bool present);
  bool IsModulePresent() const { return modulePresent; }
  // The byte the CPU would read, without a board's side effects (a MegaCart select).
  uint8_t Peek(uint16_t address) const {
    return reads[address >> Z80Cpu::kPageShift][address & (Z80Cpu::kPageSize - 1)];
  }
  // The console's own 1 KB, whether shown or hidden by the module's RAM; the block of
  // every RAM (kAllRamSize bytes) starts with it.
  uint8_t* GetRam() { return rams.data(); }
  uint8_t* GetModuleLowerRam() { return rams.data() + kModuleLowerAt; }
  uint8_t* GetModuleUpperRam() { return rams.data() + kModuleUpperAt; }
  bool IsUpperRamOn() const { return upperRamOn; }
  bool IsLowerRamOn() const { return lowerRamOn; }
  // The map's part of the machine state (memory_state.cpp).
  void SaveState(StateWriter& out) const;
  bool LoadState(StateReader& in);

  // PortDevice: the module's ports 0x53 and 0x7F (output only).
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int) override { return 0xFF; }
  void WritePort(int port, uint8_t value) override;
  void Reset() override;

  // MemoryHandler: the pages the board handles.
  uint8_t ReadMemory(uint16_t address) override;
  void WriteMemory(uint16_t address, uint8_t value) override;

  // CartridgePages: the board's layout of the cartridge area.
  void ShowRom(uint16_t address, const uint8_t* rom, uint32_t size) override;
  void HandleAccesses(uint16_t address, const uint8_t* shown, uint32_t size) override;

 private:
  static constexpr int kPages = Z80Cpu::kPageCount;

  void Map(int page, const uint8_t* read, uint8_t* write);
  void MapLow();
  void MapMiddle();
  void MapCartridge();

  Z80Cpu& cpu;
  bool mapped = false;  // the CPU's pages follow `reads` once MapInto has run
  // What each page reads, the board's handled pages included (the CPU has null there).
  std::array<const uint8_t*, kPages> reads{};
  const uint8_t* bios = nullptr;
  CartridgeBoard* board = nullptr;
  bool modulePresent = false;
  bool upperRamOn = false;
  bool lowerRamOn = false;
  std::array<uint8_t, kAllRamSize> rams{};
  // Where writes to ROM and to the empty area go.
  std::array<uint8_t, Z80Cpu::kPageSize> sink{};
};
