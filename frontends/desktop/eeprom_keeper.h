// SPDX-License-Identifier: MIT
// The desktop program's side of a cartridge's EEPROM: loaded from the cartridge's file
// (host/state/eeprom_file.h) when the cartridge goes in, and written back, atomically, once
// it has changed: within a second or so while the game runs, and when the cartridge is
// replaced or the program ends. A file that is there but cannot be the EEPROM's is left as
// it is: that cartridge's EEPROM then starts erased and is never written over it.
//
// Threads: the user-interface thread; Attach and Collect with EmulationLock held (they read
// the board), Flush without it.
#pragma once

#include <string>
#include <vector>

#include "core/cartridge/cartridge_board.h"
#include "core/machine/state_image.h"

class EepromKeeper {
 public:
  // The cartridge just loaded: its EEPROM's bytes from its file, when it has one. False, with
  // why as a clause, when a file is there (GetFile) that cannot be the EEPROM's.
  bool Attach(CartridgeBoard* board, const CartridgeDigest& cartridge, std::string* problem);
  // The EEPROM's bytes, when they changed since the last time, kept for Flush.
  void Collect(CartridgeBoard* board);
  // Writes what Collect kept; false, with why, when the write failed (the bytes are kept for
  // the next try).
  bool Flush(std::string* problem);
  // The file the EEPROM is written to; empty when there is none to keep.
  const std::string& GetPath() const { return path; }
  // The file Attach looked at.
  const std::string& GetFile() const { return file; }

 private:
  std::string file;
  std::string path;
  std::vector<uint8_t> pending;
};
