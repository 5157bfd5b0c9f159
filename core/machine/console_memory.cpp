// SPDX-License-Identifier: MIT
#include "core/machine/console_memory.h"

#include <algorithm>

namespace {

// Read by areas with nothing in them: the empty area reads 0x00, as the console without
// the module does; a missing boot ROM or cartridge reads 0xFF.
constexpr std::array<uint8_t, Z80Cpu::kPageSize> kZeroPage{};

constexpr std::array<uint8_t, Z80Cpu::kPageSize> FilledPage(uint8_t value) {
  std::array<uint8_t, Z80Cpu::kPageSize> page{};
  for (uint8_t& b : page) b = value;
  return page;
}
constexpr std::array<uint8_t, Z80Cpu::kPageSize> kFFPage = FilledPage(0xFF);

// 0x2000 bytes in 1 KB pages make 8, so this is both the number of low pages and the index of the
// first page behind them.
constexpr int kLowPages = static_cast<int>(ConsoleMemory::kBiosSize >> Z80Cpu::kPageShift);
constexpr int kEmptyFirstPage = kLowPages;  // 0x2000
constexpr int kRamFirstPage = 24;           // 0x6000
constexpr int kCartridgeFirstPage = 32;     // 0x8000
constexpr uint16_t kCartridgeStart = CartridgeBoard::kAreaStart;
constexpr uint32_t kCartridgeSize = 0x8000;

// Calls `each(page, offset)` for the CPU's pages from `address` on that `size` bytes fill,
// as far as they are the cartridge area's; `offset` counts from `address`.
template <class Each>
void ForCartridgePages(uint16_t address, uint32_t size, Each each) {
  // Address 0xC000 with size 0x4000 gives first page 48 and count 16, so pages 48 to 63 get
  // offsets 0 to 0x3C00. A size that is no multiple of a page is rounded down.
  const int first = address >> Z80Cpu::kPageShift;
  const int count =
      static_cast<int>(std::min<uint32_t>(size, kCartridgeSize) >> Z80Cpu::kPageShift);
  for (int i = 0; i < count && first + i < Z80Cpu::kPageCount; ++i) {
    // Pages below 0x8000 are skipped but still counted, so the offsets of later pages keep
    // matching `address`.
    if (first + i >= kCartridgeFirstPage) {
      each(first + i, static_cast<uint32_t>(i) << Z80Cpu::kPageShift);
    }
  }
}

}  // namespace

// `mapped` is still false here, so the three calls fill only `reads`; Peek works before the CPU
// has been given a page.
ConsoleMemory::ConsoleMemory(Z80Cpu& processor) : cpu(processor) {
  rams.fill(0xFF);
  MapLow();
  MapMiddle();
  MapCartridge();
}

void ConsoleMemory::MapInto() {
  cpu.SetMemoryHandler(this);
  // Set before the layout calls, since Map passes nothing to the CPU until then.
  mapped = true;
  MapLow();
  MapMiddle();
  MapCartridge();
}

void ConsoleMemory::Map(int page, const uint8_t* read, uint8_t* write) {
  reads[page] = read;
  if (mapped) cpu.MapPage(page, read, write);
}

void ConsoleMemory::MapLow() {
  for (int page = 0; page < kLowPages; ++page) {
    const uint32_t offset = static_cast<uint32_t>(page) << Z80Cpu::kPageShift;
    if (lowerRamOn) {
      Map(page, GetModuleLowerRam() + offset, GetModuleLowerRam() + offset);
    } else {
      Map(page, bios != nullptr ? bios + offset : kFFPage.data(), sink.data());
    }
  }
}

// The module's RAM is tested first because it covers the console's RAM too. Page 24 then lies (24
// - 8) * 1 KB = 0x4000 into the upper block.
void ConsoleMemory::MapMiddle() {
  for (int page = kEmptyFirstPage; page < kCartridgeFirstPage; ++page) {
    if (upperRamOn) {
      uint8_t* block = GetModuleUpperRam() +
                       (static_cast<uint32_t>(page - kEmptyFirstPage) << Z80Cpu::kPageShift);
      Map(page, block, block);
    } else if (page >= kRamFirstPage) {
      // The same 1 KB goes on all eight pages, so a byte written at 0x6000 is also read at 0x6400.
      Map(page, GetRam(), GetRam());
    } else {
      Map(page, kZeroPage.data(), sink.data());
    }
  }
}

void ConsoleMemory::MapCartridge() {
  // The whole area is set to 0xFF first, so no page keeps pointing into a previous cartridge when
  // the new board leaves it out or there is none.
  ShowRom(kCartridgeStart, nullptr, kCartridgeSize);
  if (board != nullptr) board->MapOnto(*this);
}

void ConsoleMemory::ShowRom(uint16_t address, const uint8_t* rom, uint32_t size) {
  ForCartridgePages(address, size, [&](int page, uint32_t offset) {
    Map(page, rom != nullptr ? rom + offset : kFFPage.data(), sink.data());
  });
}

void ConsoleMemory::HandleAccesses(uint16_t address, const uint8_t* shown, uint32_t size) {
  ForCartridgePages(address, size, [&](int page, uint32_t offset) {
    // Peek reads `shown`, while the null pointers send the CPU's own accesses to ReadMemory and
    // WriteMemory.
    reads[page] = shown != nullptr ? shown + offset : kFFPage.data();
    if (mapped) cpu.MapPage(page, nullptr, nullptr);
  });
}

void ConsoleMemory::SetBios(const uint8_t* rom) {
  bios = rom;
  MapLow();
}

void ConsoleMemory::SetCartridge(CartridgeBoard* cartridge) {
  board = cartridge;
  MapCartridge();
}

void ConsoleMemory::SetModulePresent(bool present) {
  modulePresent = present;
  // Attaching changes no page, as both areas stay off until a port write turns them on.
  if (present) return;
  upperRamOn = false;
  lowerRamOn = false;
  MapLow();
  MapMiddle();
}

void ConsoleMemory::Reset() {
  rams.fill(0xFF);
  upperRamOn = false;
  lowerRamOn = false;
  MapLow();
  MapMiddle();
  if (board != nullptr) board->Reset();
}

void ConsoleMemory::WritePort(int port, uint8_t value) {
  if (!modulePresent) return;
  switch (port & 0xFF) {
    case kUpperRamPort:
      upperRamOn = (value & 0x01) != 0;
      MapMiddle();
      break;
    case kLowerRamPort:
      // This bit works the other way round from the upper one: 0x0D has bit 1 clear and shows the
      // RAM, 0x0F has it set and shows the boot ROM.
      lowerRamOn = (value & 0x02) == 0;
      MapLow();
      break;
    default: break;
  }
}

uint8_t ConsoleMemory::ReadMemory(uint16_t address) {
  return board != nullptr ? board->ReadMemory(address) : uint8_t{0xFF};
}

void ConsoleMemory::WriteMemory(uint16_t address, uint8_t value) {
  if (board != nullptr) board->WriteMemory(address, value);
}
