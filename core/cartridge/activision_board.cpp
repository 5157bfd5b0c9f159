// SPDX-License-Identifier: MIT
#include "core/cartridge/activision_board.h"

#include <algorithm>
#include <new>

#include "core/bus/state_stream.h"

namespace {

// What a write to the handled area sets, by its 16-byte block from 0xFF80.
enum Block : uint16_t {
  // Blocks 0 to 3 double as bank numbers: a write to 0xFFA5 is 0x25 past 0xFF80, which shifted
  // right by 4 gives bank 2.
  kLastBankBlock = 3,
  kClockLow = 4,
  kClockHigh = 5,
  kDataLow = 6,
  kDataHigh = 7,
};

// ByHost starts out as a 24C256 too, until TakeEepromBytes learns better; the constructor never
// asks for None.
SerialEeprom::Part PartOf(EepromChoice choice) {
  return choice == EepromChoice::C24C02 ? SerialEeprom::Part::C24C02 : SerialEeprom::Part::C24C256;
}

std::string Bytes(uint32_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

std::string ActivisionBoard::Refusal(const uint8_t* data, uint32_t length) {
  // Reads the first two bytes without looking at the length, so the caller must have checked
  // kMinLength first.
  if (HasHeader(data)) return {};
  return "it is " + std::to_string(length) + " bytes long and starts with " + HeaderBytes(data) +
         ", where an Activision board's image has its cartridge header (AA 55 or 55 AA)";
}

std::unique_ptr<CartridgeBoard> ActivisionBoard::Make(const uint8_t* data, uint32_t length,
                                                      EepromChoice choice) {
  // The copy is the full 64 KB however short the image is, so Bank() stays inside it for banks 0
  // to 3.
  std::unique_ptr<uint8_t[]> rom = CopyImage(data, length, kBanks * kBankSize);
  if (!rom) return nullptr;
  return std::unique_ptr<CartridgeBoard>(new (std::nothrow)
                                             ActivisionBoard(std::move(rom), length, choice));
}

ActivisionBoard::ActivisionBoard(std::unique_ptr<uint8_t[]> rom, uint32_t length,
                                 EepromChoice choice)
    : CartridgeBoard(std::move(rom), length), partByHost(choice == EepromChoice::ByHost) {
  if (choice != EepromChoice::None) eeprom = std::make_unique<SerialEeprom>(PartOf(choice));
}

const char* ActivisionBoard::GetName() const {
  if (!eeprom) return "activision-none";
  return eeprom->GetPart() == SerialEeprom::Part::C24C02 ? "activision-24c02" : "activision-24c256";
}

void ActivisionBoard::Map() {
  ShowRom(kAreaStart, Bank(0), kBankSize);
  MapSwitchedBank();
}

void ActivisionBoard::MapSwitchedBank() {
  const uint8_t* bank = Bank(selectedBank);
  // Shows 0x3C00 bytes directly; the bank's last 1 KB has to go through the handlers because it
  // shares its page with the registers.
  ShowRom(kSwitchedStart, bank, kLastPage - kSwitchedStart);
  const uint8_t* last = bank + (kLastPage - kSwitchedStart);
  // Copies 0x380 bytes of ROM, leaving 0x80 for the 0xFF fill. This copy must be rebuilt at every
  // bank change, or a memory dump would still show the old bank there.
  std::copy(last, last + (kFirstHandled - kLastPage), lastPage.begin());
  std::fill(lastPage.begin() + (kFirstHandled - kLastPage), lastPage.end(), uint8_t{0xFF});
  HandleAccesses(kLastPage, lastPage.data(), CartridgePages::kPageSize);
}

uint8_t ActivisionBoard::ReadMemory(uint16_t address) {
  // The mask turns the address into an offset in the bank: 0xFC00 becomes 0x3C00.
  if (address < kFirstHandled) return Bank(selectedBank)[address & (kBankSize - 1)];
  if (address == kFirstHandled && eeprom) return eeprom->ReadData() ? 1 : 0;
  return 0xFF;
}

// The value written is ignored, since the address alone carries the command.
void ActivisionBoard::WriteMemory(uint16_t address, uint8_t) {
  if (address < kFirstHandled) return;
  const uint16_t block = static_cast<uint16_t>((address - kFirstHandled) >> 4);
  if (block <= kLastBankBlock) {
    if (block == selectedBank) return;
    selectedBank = block;
    MapSwitchedBank();
    return;
  }
  if (!eeprom) return;
  switch (block) {
    case kClockLow: eeprom->SetClock(false); break;
    case kClockHigh: eeprom->SetClock(true); break;
    case kDataLow: eeprom->SetData(false); break;
    // Only block 7 is left here, as 0xFFFF is the highest address.
    default: eeprom->SetData(true); break;
  }
}

void ActivisionBoard::Reset() {
  selectedBank = 0;
  if (eeprom) eeprom->ResetBus();
  MapSwitchedBank();
}

// Bytes that fit the present part go straight in. Otherwise only a board whose part the host may
// name can change parts, and only to the one other size.
bool ActivisionBoard::TakeEepromBytes(const uint8_t* bytes, uint32_t size, std::string* problem) {
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  if (!eeprom) return refuse("the cartridge's board has no EEPROM");
  if (size == eeprom->GetSize()) return eeprom->SetBytes(bytes, size);
  const SerialEeprom::Part other = eeprom->GetPart() == SerialEeprom::Part::C24C02
                                       ? SerialEeprom::Part::C24C256
                                       : SerialEeprom::Part::C24C02;
  if (!partByHost) {
    return refuse("it is " + Bytes(size) + " long, where the cartridge's " +
                  (eeprom->GetPart() == SerialEeprom::Part::C24C02 ? "24C02" : "24C256") +
                  " holds " + Bytes(eeprom->GetSize()));
  }
  auto named = std::make_unique<SerialEeprom>(other);
  if (size != named->GetSize()) {
    return refuse("it is " + Bytes(size) + " long: a 24C256 holds 32768 bytes, a 24C02 256");
  }
  // The new part is filled before it replaces the old one, so a refused size leaves the present
  // EEPROM untouched. The replacement destroys the old object, so pointers taken from GetEeprom
  // before it are no longer valid. With 256 bytes for a ByHost board, the 24C256 becomes a 24C02
  // and GetName changes with it.
  named->SetBytes(bytes, size);
  eeprom = std::move(named);
  return true;
}

void ActivisionBoard::SaveState(StateWriter& out) const {
  out.U32(selectedBank);
  out.U8(eeprom ? 1 : 0);
  if (eeprom) eeprom->SaveState(out);
}

bool ActivisionBoard::LoadState(StateReader& in) {
  uint32_t bank = 0;
  ReadBank(in, kBanks, bank);
  const uint8_t present = in.U8();
  in.Check(present == (eeprom ? 1 : 0), eeprom ? "its board has no EEPROM, this one has"
                                               : "its board has an EEPROM, this one has none");
  // Both conditions are needed: after a mismatch the reader has already failed, but the code still
  // gets here, possibly with no EEPROM.
  if (present == 1 && eeprom) eeprom->LoadState(in);
  // A checking pass leaves here with true and the bank unchanged; a failure in any read above
  // gives false.
  if (!in.Applying()) return in.Ok();
  selectedBank = bank;
  // The pages still point into the former bank until they are mapped again.
  MapSwitchedBank();
  return true;
}
