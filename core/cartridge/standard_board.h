// SPDX-License-Identifier: MIT
// The standard board: up to 32 KB of ROM with the cartridge header (AA 55 or 55 AA) at its
// start, shown at 0x8000-0xFFFF; past the image the area reads 0xFF. No selects, no state.
#pragma once

#include "core/cartridge/cartridge_board.h"

class StandardBoard final : public CartridgeBoard {
 public:
  static constexpr const char* kName = "standard";
  static constexpr uint32_t kMinLength = 1;
  static constexpr uint32_t kMaxLength = 0x8000;

  // Why an image of kMinLength to kMaxLength bytes is no standard cartridge, as a clause;
  // empty when it is one.
  static std::string Refusal(const uint8_t* data, uint32_t length);
  // The board for an image its rule takes; null without the memory for it.
  static std::unique_ptr<CartridgeBoard> Make(const uint8_t* data, uint32_t length);

  const char* GetName() const override { return kName; }

 private:
  StandardBoard(std::unique_ptr<uint8_t[]> rom, uint32_t length)
      : CartridgeBoard(std::move(rom), length) {}
  void Map() override;
};
