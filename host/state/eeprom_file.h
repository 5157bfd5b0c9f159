// SPDX-License-Identifier: MIT
// The EEPROM of a cartridge's board on the disk, kept per cartridge: the EEPROM's bytes as
// they are (as MAME keeps them in its nvram file), in
// <XdgDataHome()>/zantorwin/saves/<SHA-256 of the cartridge>.eeprom.
//
// Threads: any; the board is the caller's to serialise (between slices, under the machine's
// lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cartridge/cartridge_board.h"
#include "core/cartridge/serial_eeprom.h"
#include "core/machine/state_image.h"

// Where the cartridge's EEPROM is kept; empty when there is no data directory.
std::string EepromFilePath(const CartridgeDigest& cartridge);

enum class EepromFileLoad : uint8_t {
  Loaded,   // the file's bytes are in the EEPROM
  Missing,  // no file: the EEPROM starts erased, as it comes new
  Refused,  // the file is there but cannot be the EEPROM's (`problem` says why)
};

// Puts the file's bytes into the board's EEPROM (see CartridgeBoard::TakeEepromBytes: their
// size may name the part); a board without an EEPROM refuses.
EepromFileLoad LoadEepromFile(CartridgeBoard& board, const std::string& path, std::string* problem);
// Writes the EEPROM's bytes to `path` atomically (a temporary file renamed over it), the
// directory made (mode 0700) when missing.
bool StoreEepromFile(const SerialEeprom& eeprom, const std::string& path, std::string* problem);
// The same with the bytes copied out of the EEPROM before.
bool StoreEepromFile(const uint8_t* bytes, size_t size, const std::string& path,
                     std::string* problem);
