// SPDX-License-Identifier: MIT
#include "core/cartridge/megacart_board.h"

#include <cstdio>
#include <new>

#include "core/bus/state_stream.h"
#include "core/cartridge/activision_board.h"

std::string MegaCartBoard::Refusal(const uint8_t* data, uint32_t length) {
  const std::string size = std::to_string(length) + " bytes long";
  const std::string standard = std::to_string(kMinLength - 1);
  if (HasHeader(data)) {
    return "it is " + size + " with a cartridge header at its start: an image over " + standard +
           " bytes with its header there is an Activision board's, of at most " +
           std::to_string(ActivisionBoard::kMaxLength) +
           " bytes; a MegaCart has its header at the start of its last bank instead";
  }
  if (length % kBankSize != 0) {
    return "it has no cartridge header: it is " + size + ", over " + standard +
           " bytes but no whole number of " + std::to_string(kBankSize) + "-byte banks";
  }
  const uint8_t* lastBank = data + length - kBankSize;
  if (!HasHeader(lastBank)) {
    char offset[16];
    std::snprintf(offset, sizeof(offset), "%X", length - kBankSize);
    return "it has no cartridge header: it is " + size + " and has " + HeaderBytes(data) +
           " at its start and " + HeaderBytes(lastBank) + " at the start of its last " +
           std::to_string(kBankSize) + " bytes (offset " + offset + "), not AA 55 or 55 AA";
  }
  return {};
}

std::unique_ptr<CartridgeBoard> MegaCartBoard::Make(const uint8_t* data, uint32_t length) {
  const uint32_t used = length / kBankSize;
  uint32_t banks = 1;
  while (banks < used) banks *= 2;
  std::unique_ptr<uint8_t[]> rom = CopyImage(data, length, banks * kBankSize);
  if (!rom) return nullptr;
  return std::unique_ptr<CartridgeBoard>(
      new (std::nothrow) MegaCartBoard(std::move(rom), length, banks, used - 1));
}

void MegaCartBoard::Map() {
  ShowRom(kAreaStart, Bank(fixedBank), kBankSize);
  MapSwitchedBank();
}

void MegaCartBoard::MapSwitchedBank() {
  const uint8_t* bank = Bank(selectedBank);
  ShowRom(kSwitchedStart, bank, kSelectPage - kSwitchedStart);
  // The selects need every access to the last page.
  HandleAccesses(kSelectPage, bank + (kSelectPage - kSwitchedStart), CartridgePages::kPageSize);
}

void MegaCartBoard::Select(uint16_t address) {
  if (address < kFirstSelect) return;
  const uint32_t bank = address & (banks - 1);
  if (bank == selectedBank) return;
  selectedBank = bank;
  MapSwitchedBank();
}

uint8_t MegaCartBoard::ReadMemory(uint16_t address) {
  Select(address);
  return Bank(selectedBank)[address & (kBankSize - 1)];
}

void MegaCartBoard::WriteMemory(uint16_t address, uint8_t) {
  Select(address);
}

void MegaCartBoard::Reset() {
  selectedBank = 0;
  MapSwitchedBank();
}

void MegaCartBoard::SaveState(StateWriter& out) const {
  out.U32(selectedBank);
}

bool MegaCartBoard::LoadState(StateReader& in) {
  uint32_t bank = 0;
  if (!ReadBank(in, banks, bank)) return in.Ok();
  selectedBank = bank;
  MapSwitchedBank();
  return true;
}
