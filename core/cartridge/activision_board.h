// SPDX-License-Identifier: MIT
// The Activision board: up to 64 KB of ROM with the cartridge header at its start, and a
// serial EEPROM for saved games (a 24C02 of 256 bytes, a 24C256 of 32 KB, or none), as MAME's
// `activision` cartridge device has it.
//
// The image's first 16 KB are fixed at 0x8000-0xBFFF; 0xC000-0xFF7F shows one of four 16 KB
// banks (an image shorter than 64 KB is padded with 0xFF), bank 0 after load and reset. A
// write to 0xFF80-0xFFBF selects bank (address bits 4-5): 0xFF90, 0xFFA0 and 0xFFB0 banks 1,
// 2 and 3, 0xFF80 bank 0. The EEPROM's lines: writes to 0xFFC0-0xFFCF and 0xFFD0-0xFFDF set
// its clock low and high, to 0xFFE0-0xFFEF and 0xFFF0-0xFFFF its data line; a read of
// 0xFF80 gives the data line in bit 0 (0 or 1; 0xFF without an EEPROM), and 0xFF81-0xFFFF
// read 0xFF. Only the last page, 0xFC00-0xFFFF, goes through the handlers.
//
// The image cannot say which EEPROM the board carries. The rules choose the board named
// "activision" for an image over 32 KB with its header at its start: a 24C256 until the
// host hands it the bytes the cartridge's EEPROM kept, whose size names the part (256 bytes
// a 24C02, as a MAME nvram file of one has them); "activision-24c02", "activision-24c256"
// and "activision-none" are chosen by name only. Reports name the board by its EEPROM.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/cartridge/cartridge_board.h"
#include "core/cartridge/serial_eeprom.h"

enum class EepromChoice : uint8_t { ByHost, C24C02, C24C256, None };

class ActivisionBoard final : public CartridgeBoard {
 public:
  static constexpr uint32_t kMinLength = 0x8001;
  static constexpr uint32_t kMaxLength = 0x10000;
  static constexpr uint32_t kBanks = 4;
  static constexpr uint16_t kFirstHandled = 0xFF80;

  // Why an image of kMinLength to kMaxLength bytes is not for the board, as a clause; empty
  // when it is.
  static std::string Refusal(const uint8_t* data, uint32_t length);
  // The board for an image its rule takes; null without the memory for it.
  static std::unique_ptr<CartridgeBoard> Make(const uint8_t* data, uint32_t length,
                                              EepromChoice eeprom);

  // "activision-24c02", "activision-24c256" or "activision-none".
  const char* GetName() const override;
  uint8_t ReadMemory(uint16_t address) override;
  void WriteMemory(uint16_t address, uint8_t value) override;
  void Reset() override;
  uint32_t GetBanks() const override { return kBanks; }
  uint32_t GetSelectedBank() const override { return selectedBank; }
  SerialEeprom* GetEeprom() override { return eeprom.get(); }
  const SerialEeprom* GetEeprom() const override { return eeprom.get(); }
  bool TakeEepromBytes(const uint8_t* bytes, uint32_t size, std::string* problem) override;
  // After the bank word: whether there is an EEPROM, then its part (SerialEeprom's).
  void SaveState(StateWriter& out) const override;
  bool LoadState(StateReader& in) override;

 private:
  static constexpr uint16_t kSwitchedStart = 0xC000;
  static constexpr uint16_t kLastPage = 0xFC00;

  ActivisionBoard(std::unique_ptr<uint8_t[]> rom, uint32_t length, EepromChoice choice);
  void Map() override;
  void MapSwitchedBank();
  const uint8_t* Bank(uint32_t bank) const { return GetRom() + bank * kBankSize; }

  std::unique_ptr<SerialEeprom> eeprom;
  // Whether the host's bytes may name the part (the board the rules chose).
  bool partByHost;
  uint32_t selectedBank = 0;
  // What a look without side effects sees on the last page: the bank, 0xFF from 0xFF80.
  std::array<uint8_t, CartridgePages::kPageSize> lastPage{};
};

// The table's kinds of the board (cartridge_boards.cpp), one for each EEPROM choice.
template <EepromChoice kChoice>
struct ActivisionKind {
  static constexpr const char* kName = kChoice == EepromChoice::ByHost    ? "activision"
                                       : kChoice == EepromChoice::C24C02  ? "activision-24c02"
                                       : kChoice == EepromChoice::C24C256 ? "activision-24c256"
                                                                          : "activision-none";
  static constexpr uint32_t kMinLength = ActivisionBoard::kMinLength;
  static constexpr uint32_t kMaxLength = ActivisionBoard::kMaxLength;
  static constexpr bool kByNameOnly = kChoice != EepromChoice::ByHost;
  static std::string Refusal(const uint8_t* data, uint32_t length) {
    return ActivisionBoard::Refusal(data, length);
  }
  static std::unique_ptr<CartridgeBoard> Make(const uint8_t* data, uint32_t length) {
    return ActivisionBoard::Make(data, length, kChoice);
  }
};
