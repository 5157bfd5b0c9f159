// SPDX-License-Identifier: MIT
// A serial EEPROM on the two-wire (I2C) bus, as a cartridge board carries it: the 24C02 of
// 256 bytes or the 24C256 of 32 KB, with its address pins tied low (device address 1010000,
// bytes 0xA0 to write and 0xA1 to read), as Microchip's data sheets for the two parts
// describe them.
//
// The board drives the clock line (SCL) and its side of the data line (SDA); the EEPROM
// pulls the data line low to acknowledge and to send a 0, so the line reads low when either
// side pulls it. A start (SDA falling while SCL is high) begins a transfer: the device
// address, then for a write the word address (one byte on the 24C02, two on the 24C256, high
// byte first) and data bytes, each acknowledged on the ninth clock; the data go into the
// page (8 bytes on the 24C02, 64 on the 24C256) and wrap within it, and are written when a
// stop (SDA rising while SCL is high) follows a whole byte. A stop in the middle of a byte,
// or another start, drops the write. For a read the device address asks for data: bytes from
// the address pointer on, across the whole memory, for as long as the board acknowledges
// each; a write's word address followed by another start is a random read. The write cycle
// takes no time here: the EEPROM acknowledges again at once. A device address of another
// chip is not acknowledged, and the EEPROM waits for the next start.
//
// Threads: as the board that holds it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class StateReader;
class StateWriter;

class SerialEeprom {
 public:
  enum class Part : uint8_t { C24C02 = 0, C24C256 = 1 };
  static constexpr uint32_t kMaxPageSize = 64;
  static constexpr uint32_t kMaxSize = 32768;

  explicit SerialEeprom(Part part);

  Part GetPart() const { return part; }
  // 256 or 32768.
  uint32_t GetSize() const;
  uint32_t GetPageSize() const;

  // The board's lines: true is high (released).
  void SetClock(bool high);
  void SetData(bool high);
  // The data line as it reads: low when the board or the EEPROM pulls it low.
  bool ReadData() const { return dataIn && dataOut; }

  // The memory, as it stands; the bytes are those a programmer or MAME's nvram file keeps.
  const uint8_t* GetBytes() const { return memory.get(); }
  // The same for a host that keeps the memory itself and writes it in place (libretro's
  // save RAM); such writes do not count as changes.
  uint8_t* GetMutableBytes() { return memory.get(); }
  // Replaces the memory with `size` bytes (GetSize() of them); false, and nothing changes,
  // for another size.
  bool SetBytes(const uint8_t* bytes, uint32_t size);
  // Whether a write has changed the memory since the last MarkStored (or since SetBytes).
  bool IsChanged() const { return changed; }
  void MarkStored() { changed = false; }

  // The bus idle, both lines high; the memory stays.
  void ResetBus();

  // The part, the memory and the bus's place in a transfer. LoadState refuses a state of
  // another part and checks every value; it assigns only while the reader is Applying().
  void SaveState(StateWriter& out) const;
  void LoadState(StateReader& in);

 private:
  // Where a transfer stands: what the next byte is.
  enum class Phase : uint8_t { Idle, Device, AddressHigh, AddressLow, Write, Read };

  void Start();
  void Stop();
  void ClockRising();
  void ClockFalling();
  // A byte from the board is whole: what it means, and whether it is acknowledged.
  bool TakeByte(uint8_t byte);
  void LoadReadByte();
  void WritePage();

  Part part;
  std::unique_ptr<uint8_t[]> memory;
  bool changed = false;

  bool clock = true;
  bool dataIn = true;   // the board's side of SDA
  bool dataOut = true;  // the EEPROM's side
  Phase phase = Phase::Idle;
  bool sending = false;        // the EEPROM sends the byte (a read), rather than takes it
  bool acknowledging = false;  // the ninth clock of a byte
  uint8_t bit = 0;             // the byte's bits clocked so far
  uint8_t shift = 0;
  bool acknowledged = false;  // by the board, of the byte last read
  uint16_t pointer = 0;       // the next address read or written
  std::array<uint8_t, kMaxPageSize> page{};
  uint64_t pageFilled = 0;  // bit n: page[n] holds a byte to write
};
