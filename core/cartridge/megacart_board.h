// SPDX-License-Identifier: MIT
// The MegaCart: over 32 KB of ROM in whole 16 KB banks, with no cartridge header at its
// start and one at the start of its last bank. That last bank is fixed at 0x8000-0xBFFF;
// 0xC000-0xFFFF shows the bank selected by any access, read or write, to 0xFFC0-0xFFFF:
// bank (address AND (banks - 1)), the selecting read already returning the new bank's byte.
// A bank count that is not a power of two is padded with 0xFF banks up to the next one, so
// that the masking reaches every bank. Bank 0 is selected at load and at reset.
//
// Only the last page, 0xFC00-0xFFFF, goes through the handlers; the rest of the area is
// shown directly.
#pragma once

#include "core/cartridge/cartridge_board.h"

class MegaCartBoard final : public CartridgeBoard {
 public:
  static constexpr const char* kName = "megacart";
  static constexpr uint32_t kMinLength = 0x8001;
  static constexpr uint32_t kMaxLength = 0x100000;  // 64 banks
  static constexpr uint16_t kFirstSelect = 0xFFC0;

  // Why an image of kMinLength to kMaxLength bytes is no MegaCart, as a clause; empty when
  // it is one.
  static std::string Refusal(const uint8_t* data, uint32_t length);
  // The board for an image its rule takes; null without the memory for it.
  static std::unique_ptr<CartridgeBoard> Make(const uint8_t* data, uint32_t length);

  const char* GetName() const override { return kName; }
  uint8_t ReadMemory(uint16_t address) override;
  void WriteMemory(uint16_t address, uint8_t value) override;
  void Reset() override;
  // A power of two, 4 to 64.
  uint32_t GetBanks() const override { return banks; }
  uint32_t GetSelectedBank() const override { return selectedBank; }
  // The image's last bank, shown at 0x8000.
  uint32_t GetFixedBank() const { return fixedBank; }
  void SaveState(StateWriter& out) const override;
  bool LoadState(StateReader& in) override;

 private:
  static constexpr uint16_t kSwitchedStart = 0xC000;
  static constexpr uint16_t kSelectPage = 0xFC00;

  MegaCartBoard(std::unique_ptr<uint8_t[]> rom, uint32_t length, uint32_t bankCount, uint32_t fixed)
      : CartridgeBoard(std::move(rom), length), banks(bankCount), fixedBank(fixed) {}
  void Map() override;
  void MapSwitchedBank();
  void Select(uint16_t address);
  const uint8_t* Bank(uint32_t bank) const { return GetRom() + bank * kBankSize; }

  uint32_t banks;
  uint32_t fixedBank;
  uint32_t selectedBank = 0;
};
