// SPDX-License-Identifier: MIT
// Save-state files: the state images (core/machine/state_image.h) on the disk.
//
// Threads: any; the machine is the caller's to serialise (between slices, under its lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/machine/state_image.h"

// A state image through a file. Saving writes a temporary file beside `path`, flushes it to the
// disk and renames it over `path`, so a crash leaves the old file or the new one, never
// half of either; the directory must exist.
bool SaveStateFile(const ConsoleMachine& machine, const std::string& path, std::string* problem);
// Reads only regular files (a FIFO or a device is refused, not waited on).
bool LoadStateFile(ConsoleMachine& machine, const std::string& path, std::string* problem);
bool LoadStateFile(ConsoleMachine& machine, const CartridgeDigest& cartridge,
                   const std::string& path, std::string* problem);

// The header of a state file, read without loading the state (see ReadStateHeader): only
// its first bytes are read, so the checksum is not looked at.
bool ReadStateFileHeader(const std::string& path, StateHeader& header, std::string* problem);

// The atomic write on its own, for the pictures beside the states.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                         std::string* problem);
