#include "core/machine/console_memory.h"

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

constexpr int kLowPages = static_cast<int>(ConsoleMemory::kBiosSize >> Z80Cpu::kPageShift);
constexpr int kEmptyFirstPage = kLowPages;  // 0x2000
constexpr int kRamFirstPage = 24;           // 0x6000
constexpr int kCartridgeFirstPage = 32;     // 0x8000

}  // namespace

ConsoleMemory::ConsoleMemory(Z80Cpu& processor) : cpu(processor) {
  ram.fill(0xFF);
  moduleLower.fill(0xFF);
  moduleUpper.fill(0xFF);
  MapLow();
  MapMiddle();
  MapCartridge();
}

void ConsoleMemory::MapInto() {
  cpu.SetMemoryHandler(this);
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
      Map(page, moduleLower.data() + offset, moduleLower.data() + offset);
    } else {
      Map(page, bios != nullptr ? bios + offset : kFFPage.data(), sink.data());
    }
  }
}

void ConsoleMemory::MapMiddle() {
  for (int page = kEmptyFirstPage; page < kCartridgeFirstPage; ++page) {
    if (upperRamOn) {
      uint8_t* block = moduleUpper.data() +
                       (static_cast<uint32_t>(page - kEmptyFirstPage) << Z80Cpu::kPageShift);
      Map(page, block, block);
    } else if (page >= kRamFirstPage) {
      Map(page, ram.data(), ram.data());
    } else {
      Map(page, kZeroPage.data(), sink.data());
    }
  }
}

void ConsoleMemory::MapCartridge() {
  for (int page = kCartridgeFirstPage; page < kSwitchedPage; ++page) {
    const uint32_t offset = static_cast<uint32_t>(page - kCartridgeFirstPage) << Z80Cpu::kPageShift;
    switch (cartridgeType) {
      case CartridgeType::None: Map(page, kFFPage.data(), sink.data()); break;
      case CartridgeType::Standard: Map(page, cartridge + offset, sink.data()); break;
      case CartridgeType::MegaCart:
        Map(page, cartridge + fixedBank * CartridgeImage::kBankSize + offset, sink.data());
        break;
    }
  }
  MapSwitchedBank();
}

void ConsoleMemory::MapSwitchedBank() {
  const uint8_t* bank = nullptr;
  switch (cartridgeType) {
    case CartridgeType::None: break;
    case CartridgeType::Standard: bank = cartridge + CartridgeImage::kBankSize; break;
    case CartridgeType::MegaCart:
      bank = cartridge + selectedBank * CartridgeImage::kBankSize;
      break;
  }
  for (int page = kSwitchedPage; page < kPages; ++page) {
    const uint8_t* read =
        bank != nullptr ? bank + (static_cast<uint32_t>(page - kSwitchedPage) << Z80Cpu::kPageShift)
                        : kFFPage.data();
    if (page == kSelectPage && cartridgeType == CartridgeType::MegaCart) {
      // The selects need every access to the page: the handler serves it.
      reads[page] = read;
      if (mapped) cpu.MapPage(page, nullptr, nullptr);
    } else {
      Map(page, read, sink.data());
    }
  }
}

void ConsoleMemory::SetBios(const uint8_t* rom) {
  bios = rom;
  MapLow();
}

void ConsoleMemory::SetCartridge(CartridgeType type, const uint8_t* rom, uint32_t bankCount,
                                 uint32_t fixed) {
  cartridgeType = rom != nullptr ? type : CartridgeType::None;
  cartridge = rom;
  banks = cartridgeType == CartridgeType::MegaCart ? bankCount : 0;
  fixedBank = fixed;
  selectedBank = 0;
  MapCartridge();
}

void ConsoleMemory::SetModulePresent(bool present) {
  modulePresent = present;
  if (present) return;
  upperRamOn = false;
  lowerRamOn = false;
  MapLow();
  MapMiddle();
}

void ConsoleMemory::Reset() {
  ram.fill(0xFF);
  moduleLower.fill(0xFF);
  moduleUpper.fill(0xFF);
  upperRamOn = false;
  lowerRamOn = false;
  selectedBank = 0;
  MapLow();
  MapMiddle();
  MapSwitchedBank();
}

void ConsoleMemory::WritePort(int port, uint8_t value) {
  if (!modulePresent) return;
  switch (port & 0xFF) {
    case kUpperRamPort:
      upperRamOn = (value & 0x01) != 0;
      MapMiddle();
      break;
    case kLowerRamPort:
      lowerRamOn = (value & 0x02) == 0;
      MapLow();
      break;
    default: break;
  }
}

void ConsoleMemory::Select(uint16_t address) {
  if (cartridgeType != CartridgeType::MegaCart || address < kFirstSelect) return;
  const uint32_t bank = address & (banks - 1);
  if (bank == selectedBank) return;
  selectedBank = bank;
  MapSwitchedBank();
}

uint8_t ConsoleMemory::ReadMemory(uint16_t address) {
  Select(address);
  return Peek(address);
}

void ConsoleMemory::WriteMemory(uint16_t address, uint8_t) {
  Select(address);
}
