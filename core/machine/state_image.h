// SPDX-License-Identifier: MIT
// Save-state images, shared by the desktop program, the headless runner and the libretro
// core: the session's part and the machine's payload (ConsoleMachine::SaveState) behind a
// header that says what it is, what it fits and when it was saved.
//
//   offset  size  field (little-endian)
//   0       8     magic "ZWSTATE" 0x1A
//   8       4     format version (kStateFormatVersion)
//   12      16    the emulator's version that wrote it, ASCII, NUL-padded
//   28      32    SHA-256 of the cartridge image it was saved with
//   60      4     payload length
//   64      4     CRC-32 of every other byte: 0-63, then 68 to the payload's end
//   68      8     when it was saved: seconds since 1970-01-01 UTC, signed
//   76            payload: the session's section ("SESN"), then the machine's sections
//
// Format 1 (earlier versions) ends its header at 68 and its payload is the machine's
// sections alone; it loads as before, with the session's part starting afresh. Formats 1
// and 2 hold the sound chips' registers without their counters (the sound then ran apart
// from the emulated time): they load with the sound starting afresh. From format 3 the
// machine's sound section holds the sound's place, and the session's part owes none.
// Formats 1 to 3 have the controllers' mode alone in their section (hand controllers);
// format 4 adds each port's controller type and its part (a spinner's pulses).
//
// Loading checks, in this order, that there is something, that it is a state, its format
// version, its length, its checksum, its cartridge, the session's part and the payload's
// own structure; any refusal names the reason and leaves the machine as it was.
//
// Threads: any; the machine is the caller's to serialise (between slices, under its lock).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ConsoleMachine;

inline constexpr uint32_t kStateFormatVersion = 4;
inline constexpr size_t kStateHeaderSize = 76;
inline constexpr size_t kStateHeaderSizeV1 = 68;
// No image is larger: the fixed size a front end may reserve for one (libretro's
// serialize_size). The payload of the largest machine stays well below it.
inline constexpr size_t kMaxStateImageSize = 256 * 1024;
// Room beyond a machine's image for the parts of its state whose size changes while it runs
// (the sound generator's voice list, a controller's own part): see StateImageBound.
inline constexpr size_t kStateImageGrowth = 1024;

using CartridgeDigest = std::array<uint8_t, 32>;

// The session's part of a state (EmulationSession's): where its emulated-time sound stands.
struct SessionStatePart {
  // Samples a second of the sound the session hands out; 0 when it hands out none.
  uint32_t audioRate = 0;
  // The emulated time run but not yet handed out as sound, in cycles x audioRate: the next
  // hand-out has audioPending / the machine's CPU clock samples.
  uint64_t audioPending = 0;

  friend bool operator==(const SessionStatePart&, const SessionStatePart&) = default;
};

// What a header says, read without loading the state.
struct StateHeader {
  uint32_t version = 0;
  std::string emulator;  // the version that wrote it, printable
  CartridgeDigest cartridge{};
  size_t headerSize = 0;
  size_t imageSize = 0;     // header and payload, as the header announces them
  bool hasSavedAt = false;  // format 2 on
  int64_t savedAt = 0;      // seconds since 1970-01-01 UTC
};

// SHA-256 of the cartridge image the machine holds; all zeros without a cartridge.
CartridgeDigest DigestOfCartridge(const ConsoleMachine& machine);
// Lower-case hex, 64 characters.
std::string DigestHex(const CartridgeDigest& digest);
// The emulator's version as states record it ("0.1").
const char* EmulatorVersion();
// Now, as a header records it: seconds since 1970-01-01 UTC. A label on the image that the
// emulation never reads.
int64_t StateTimeNow();

// Reads the header at the start of `data` (`size` bytes: the image, or as much of its
// start as the caller has; kStateHeaderSize bytes suffice). False, with `problem` saying
// why as a clause, when it is no state, is cut short before its header ends, is of a
// format this version does not read or announces an impossible length. Neither the
// checksum nor the payload is looked at.
bool ReadStateHeader(const uint8_t* data, size_t size, StateHeader& header,
                     std::string* problem = nullptr);

// Header and payload of the machine's state, saved now with a fresh session part; empty
// before the machine is initialised.
std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine);
// Checks an image and applies it; the session's part is checked, not kept. Zero bytes
// after the payload are allowed (a front end's fixed-size buffer). On a refusal returns
// false with `problem` saying why, as a clause ("it was saved with another cartridge
// ..."), and the machine is unchanged.
bool LoadStateImage(ConsoleMachine& machine, const uint8_t* data, size_t size,
                    std::string* problem);
// The same with the cartridge's digest known (computed once when the cartridge loaded,
// rather than over a megabyte of MegaCart on every save).
std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine,
                                    const CartridgeDigest& cartridge);
bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& cartridge, const uint8_t* data,
                    size_t size, std::string* problem);
// The same with the session's part and the time of saving given, and the session's part
// handed back on loading (a fresh one for a format 1 image). The part is refused when it
// holds more sound than a period of the machine as it runs now can owe.
std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& cartridge,
                                    const SessionStatePart& session, int64_t savedAt);
bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& cartridge, const uint8_t* data,
                    size_t size, std::string* problem, SessionStatePart* session);

// The same image written into `out`, allocating nothing (a front end's save-state buffer):
// its size, or 0 when the machine is not initialised or `out` is too small for it (the bytes
// written are then no image). Every other save above goes through it.
size_t SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& cartridge,
                      const SessionStatePart& session, int64_t savedAt, std::span<uint8_t> out);
// The size of the image the machine would save now, nothing written; 0 before it is
// initialised.
size_t StateImageSize(const ConsoleMachine& machine);
// What no image of the machine as it is set up now outgrows: its image now and
// kStateImageGrowth, at most kMaxStateImageSize. A front end that reserves a buffer once
// for every state (libretro's serialize size) reserves this.
size_t StateImageBound(const ConsoleMachine& machine);
