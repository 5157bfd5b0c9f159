// Save-state images, shared by the desktop program, the headless runner and the libretro
// core: the machine's payload (ConsoleMachine::SaveState) behind a header that says what it
// is and what it fits.
//
//   offset  size  field (little-endian)
//   0       8     magic "ZWSTATE" 0x1A
//   8       4     format version (kStateFormatVersion)
//   12      16    the emulator's version that wrote it, ASCII, NUL-padded
//   28      32    SHA-256 of the cartridge image it was saved with
//   60      4     payload length
//   64      4     CRC-32 of bytes 0-63 and the payload
//   68            payload
//
// Loading checks, in this order, that there is something, that it is a state, its format
// version, its length, its checksum, its cartridge and the payload's own structure; any
// refusal names the reason and leaves the machine as it was.
//
// Threads: any; the machine is the caller's to serialise (between slices, under its lock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ConsoleMachine;

inline constexpr uint32_t kStateFormatVersion = 1;
inline constexpr size_t kStateHeaderSize = 68;
// No image is larger: the fixed size a front end may reserve for one (libretro's
// serialize_size). The payload of the largest machine stays well below it.
inline constexpr size_t kMaxStateImageSize = 256 * 1024;

using CartridgeDigest = std::array<uint8_t, 32>;

// SHA-256 of the cartridge image the machine holds; all zeros without a cartridge.
CartridgeDigest DigestOfCartridge(const ConsoleMachine& machine);
// Lower-case hex, 64 characters.
std::string DigestHex(const CartridgeDigest& digest);
// The emulator's version as states record it ("0.1").
const char* EmulatorVersion();

// Header and payload of the machine's state; empty before the machine is initialised.
std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine);
// Checks an image and applies it. Zero bytes after the payload are allowed (a front end's
// fixed-size buffer). On a refusal returns false with `problem` saying why, as a clause
// ("it was saved with another cartridge ..."), and the machine is unchanged.
bool LoadStateImage(ConsoleMachine& machine, const uint8_t* data, size_t size,
                    std::string* problem);
// The same with the cartridge's digest known (computed once when the cartridge loaded,
// rather than over a megabyte of MegaCart on every save).
std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine,
                                    const CartridgeDigest& cartridge);
bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& cartridge, const uint8_t* data,
                    size_t size, std::string* problem);
