// SPDX-License-Identifier: MIT
#include "core/cartridge/cartridge_board.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/bus/state_stream.h"

// Holds the defaults for a board without banks, whose state is a single zero word, and the helpers
// that boards share for checking bank words, recognising headers and padding images.
void CartridgeBoard::SaveState(StateWriter& out) const {
  out.U32(0);
}

bool CartridgeBoard::LoadState(StateReader& in) {
  uint32_t bank = 0;
  ReadBank(in, 0, bank);
  return in.Ok();
}

bool CartridgeBoard::ReadBank(StateReader& in, uint32_t banks, uint32_t& bank) {
  bank = in.U32();
  // With 4 banks, 3 passes and 4 is refused; with none, only 0 passes.
  in.Check(banks != 0 ? bank < banks : bank == 0,
           "bank " + std::to_string(bank) + " is not one of the cartridge's");
  // False can also mean a checking pass that found nothing wrong, so callers ask Ok() about
  // failure.
  return in.Applying();
}

bool CartridgeBoard::HasHeader(const uint8_t* at) {
  return (at[0] == 0xAA && at[1] == 0x55) || (at[0] == 0x55 && at[1] == 0xAA);
}

std::string CartridgeBoard::HeaderBytes(const uint8_t* at) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X %02X", at[0], at[1]);
  return text;
}

std::unique_ptr<uint8_t[]> CartridgeBoard::CopyImage(const uint8_t* data, uint32_t imageLength,
                                                     uint32_t size) {
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
  if (!copy) return copy;
  std::copy_n(data, imageLength, copy.get());
  // Needs `imageLength` no larger than `size`; when they are equal, nothing is filled.
  std::fill(copy.get() + imageLength, copy.get() + size, uint8_t{0xFF});
  return copy;
}
