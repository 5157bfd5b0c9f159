// SPDX-License-Identifier: MIT
#include "core/cartridge/standard_board.h"

#include <new>

std::string StandardBoard::Refusal(const uint8_t* data, uint32_t length) {
  if (length < 2) return "it has no cartridge header: it is 1 byte long";
  if (!HasHeader(data)) {
    return "it has no cartridge header: it starts with " + HeaderBytes(data) +
           ", not AA 55 or 55 AA";
  }
  return {};
}

std::unique_ptr<CartridgeBoard> StandardBoard::Make(const uint8_t* data, uint32_t length) {
  std::unique_ptr<uint8_t[]> rom = CopyImage(data, length, kMaxLength);
  if (!rom) return nullptr;
  return std::unique_ptr<CartridgeBoard>(new (std::nothrow) StandardBoard(std::move(rom), length));
}

void StandardBoard::Map() {
  ShowRom(kAreaStart, GetRom(), kMaxLength);
}
