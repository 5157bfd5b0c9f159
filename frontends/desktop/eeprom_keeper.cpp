// SPDX-License-Identifier: MIT
#include "frontends/desktop/eeprom_keeper.h"

#include "core/cartridge/serial_eeprom.h"
#include "host/state/eeprom_file.h"

bool EepromKeeper::Attach(CartridgeBoard* board, const CartridgeDigest& cartridge,
                          std::string* problem) {
  file.clear();
  path.clear();
  pending.clear();
  if (board == nullptr || board->GetEeprom() == nullptr) return true;
  file = EepromFilePath(cartridge);
  if (file.empty()) return true;
  if (LoadEepromFile(*board, file, problem) == EepromFileLoad::Refused) return false;
  path = file;
  return true;
}

void EepromKeeper::Collect(CartridgeBoard* board) {
  SerialEeprom* eeprom = board != nullptr ? board->GetEeprom() : nullptr;
  if (path.empty() || eeprom == nullptr || !eeprom->IsChanged()) return;
  pending.assign(eeprom->GetBytes(), eeprom->GetBytes() + eeprom->GetSize());
  eeprom->MarkStored();
}

bool EepromKeeper::Flush(std::string* problem) {
  if (pending.empty()) return true;
  if (!StoreEepromFile(pending.data(), pending.size(), path, problem)) return false;
  pending.clear();
  return true;
}
