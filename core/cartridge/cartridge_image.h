// What a cartridge image is and how it sits in the cartridge area 0x8000-0xFFFF.
//
// Standard: up to 32 KB with its header (AA 55 or 55 AA) at its start, shown at 0x8000; the
// rest of the area reads 0xFF. MegaCart: over 32 KB, a whole number of 16 KB banks, no
// header at its start and one at the start of its last bank. That last bank is fixed at
// 0x8000-0xBFFF; 0xC000-0xFFFF shows the bank selected by an access to 0xFFC0-0xFFFF. A
// bank count that is not a power of two is padded with 0xFF banks up to the next one, so
// that the selects' masking (address AND (banks - 1)) reaches every bank.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class CartridgeType : uint8_t { None = 0, Standard = 1, MegaCart = 2 };

struct CartridgeImage {
  static constexpr uint32_t kBankSize = 0x4000;
  static constexpr uint32_t kMaxStandardLength = 0x8000;
  static constexpr uint32_t kMaxMegaCartLength = 0x100000;  // 64 banks

  CartridgeType type = CartridgeType::None;
  // Standard: 32 KB; MegaCart: banks x 16 KB. The image, then 0xFF.
  std::unique_ptr<uint8_t[]> rom;
  uint32_t length = 0;     // of the image as given
  uint32_t banks = 0;      // MegaCart: a power of two, 4 to 64; standard: 0
  uint32_t fixedBank = 0;  // MegaCart: the image's last bank
  // Why the image is no cartridge, as a clause; empty when it is one.
  std::string problem;
};

// The image's type and its ROM as the cartridge area shows it; on refusal no ROM and the
// reason.
CartridgeImage MakeCartridgeImage(const uint8_t* data, uint32_t length);

// "standard" or "megacart" ("none" without a cartridge), as reports name the type.
const char* CartridgeTypeName(CartridgeType type);
