// SPDX-License-Identifier: MIT
#include "core/cartridge/serial_eeprom.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/bus/state_stream.h"

namespace {

constexpr uint8_t kDeviceAddress = 0xA0;  // 1010 and the address pins, all low
constexpr uint8_t kReadBit = 0x01;

const char* PartName(SerialEeprom::Part part) {
  return part == SerialEeprom::Part::C24C02 ? "24C02" : "24C256";
}

}  // namespace

SerialEeprom::SerialEeprom(Part chosen) : part(chosen), memory(new uint8_t[GetSize()]) {
  // A new part, erased.
  std::fill_n(memory.get(), GetSize(), uint8_t{0xFF});
}

uint32_t SerialEeprom::GetSize() const {
  return part == Part::C24C02 ? 256 : 32768;
}

uint32_t SerialEeprom::GetPageSize() const {
  return part == Part::C24C02 ? 8 : 64;
}

bool SerialEeprom::SetBytes(const uint8_t* bytes, uint32_t size) {
  if (bytes == nullptr || size != GetSize()) return false;
  std::copy_n(bytes, size, memory.get());
  changed = false;
  return true;
}

void SerialEeprom::SetClock(bool high) {
  if (high == clock) return;
  clock = high;
  if (high) {
    ClockRising();
  } else {
    ClockFalling();
  }
}

// A change of the data line while the clock is high is a start or a stop; the EEPROM
// changes its side only while the clock is low, so those come from the board.
void SerialEeprom::SetData(bool high) {
  const bool before = ReadData();
  dataIn = high;
  const bool after = ReadData();
  if (!clock || before == after) return;
  if (after) {
    Stop();
  } else {
    Start();
  }
}

void SerialEeprom::Start() {
  phase = Phase::Device;
  sending = false;
  acknowledging = false;
  bit = 0;
  shift = 0;
  dataOut = true;
  // Data not yet closed by a stop are not written.
  pageFilled = 0;
}

void SerialEeprom::Stop() {
  // At a byte's end only the stop's own rising clock has sampled a bit since the
  // acknowledge; within a byte the write is dropped.
  if (phase == Phase::Write && !sending && !acknowledging && bit <= 1 && pageFilled != 0) {
    WritePage();
  }
  phase = Phase::Idle;
  sending = false;
  acknowledging = false;
  bit = 0;
  dataOut = true;
  pageFilled = 0;
}

void SerialEeprom::ClockRising() {
  if (phase == Phase::Idle) return;
  if (acknowledging) {
    // The board pulls the line low to ask for the next byte of a read.
    if (sending) acknowledged = !ReadData();
    return;
  }
  if (!sending && bit < 8) {
    shift = static_cast<uint8_t>(shift << 1 | (ReadData() ? 1 : 0));
    ++bit;
  }
}

void SerialEeprom::ClockFalling() {
  if (phase == Phase::Idle) return;
  if (acknowledging) {
    // The acknowledge is over: the next byte, which a read sends.
    acknowledging = false;
    bit = 0;
    shift = 0;
    dataOut = true;
    if (sending && !acknowledged) {
      phase = Phase::Idle;
      sending = false;
    } else if (phase == Phase::Read) {
      sending = true;
      LoadReadByte();
    }
    return;
  }
  if (!sending) {
    // Eight bits in: the EEPROM answers on the ninth clock.
    if (bit < 8) return;
    acknowledging = true;
    dataOut = !TakeByte(shift);
    return;
  }
  if (++bit < 8) {
    dataOut = ((shift >> (7 - bit)) & 1) != 0;
    return;
  }
  // Sent: the line is the board's for its acknowledge.
  acknowledging = true;
  dataOut = true;
  pointer = static_cast<uint16_t>((pointer + 1) & (GetSize() - 1));
}

bool SerialEeprom::TakeByte(uint8_t byte) {
  const uint32_t pageMask = GetPageSize() - 1;
  switch (phase) {
    case Phase::Device:
      if ((byte & ~kReadBit) != kDeviceAddress) {
        phase = Phase::Idle;
        return false;
      }
      if ((byte & kReadBit) != 0) {
        phase = Phase::Read;
      } else {
        phase = part == Part::C24C256 ? Phase::AddressHigh : Phase::AddressLow;
      }
      return true;
    case Phase::AddressHigh:
      // 15 address bits: the top one is not used.
      pointer = static_cast<uint16_t>((byte & 0x7F) << 8);
      phase = Phase::AddressLow;
      return true;
    case Phase::AddressLow:
      pointer = static_cast<uint16_t>(((pointer & 0xFF00) | byte) & (GetSize() - 1));
      phase = Phase::Write;
      pageFilled = 0;
      return true;
    case Phase::Write: {
      // Into the page, wrapping within it.
      const uint32_t offset = pointer & pageMask;
      page[offset] = byte;
      pageFilled |= uint64_t{1} << offset;
      pointer = static_cast<uint16_t>((pointer & ~pageMask) | ((offset + 1) & pageMask));
      return true;
    }
    default: return false;
  }
}

void SerialEeprom::LoadReadByte() {
  shift = memory[pointer];
  dataOut = (shift & 0x80) != 0;
}

void SerialEeprom::WritePage() {
  const uint32_t base = pointer & ~(GetPageSize() - 1);
  for (uint32_t offset = 0; offset < GetPageSize(); ++offset) {
    if ((pageFilled >> offset & 1) == 0) continue;
    uint8_t& cell = memory[base + offset];
    changed = changed || cell != page[offset];
    cell = page[offset];
  }
  pageFilled = 0;
}

void SerialEeprom::ResetBus() {
  clock = dataIn = dataOut = true;
  phase = Phase::Idle;
  sending = false;
  acknowledging = false;
  bit = 0;
  shift = 0;
  acknowledged = false;
  pageFilled = 0;
}

void SerialEeprom::SaveState(StateWriter& out) const {
  out.U8(static_cast<uint8_t>(part));
  out.Bytes(memory.get(), GetSize());
  out.U8(static_cast<uint8_t>((clock ? 1 : 0) | (dataIn ? 2 : 0) | (dataOut ? 4 : 0) |
                              (sending ? 8 : 0) | (acknowledged ? 16 : 0) |
                              (acknowledging ? 32 : 0)));
  out.U8(static_cast<uint8_t>(phase));
  out.U8(bit);
  out.U8(shift);
  out.U16(pointer);
  out.Bytes(page);
  out.U64(pageFilled);
}

void SerialEeprom::LoadState(StateReader& in) {
  const uint8_t savedPart = in.U8();
  const bool samePart = savedPart == static_cast<uint8_t>(part);
  in.Check(samePart,
           std::string("its EEPROM is ") +
               (savedPart <= 1 ? PartName(static_cast<Part>(savedPart)) : "no part known") +
               ", where this cartridge's is a " + PartName(part));
  const uint8_t* bytes = in.Bytes(samePart ? GetSize() : 0);
  const uint8_t lines = in.U8();
  const uint8_t savedPhase = in.U8();
  const uint8_t savedBit = in.U8();
  const uint8_t savedShift = in.U8();
  const uint16_t savedPointer = in.U16();
  std::array<uint8_t, kMaxPageSize> savedPage{};
  in.Bytes(savedPage);
  const uint64_t filled = in.U64();
  in.Check(lines < 64 && savedPhase <= static_cast<uint8_t>(Phase::Read) && savedBit <= 8,
           "the EEPROM's bus is in a state it cannot be in");
  in.Check(savedPointer < GetSize(), "the EEPROM's address " + std::to_string(savedPointer) +
                                         " is past its " + std::to_string(GetSize()) + " bytes");
  in.Check(GetPageSize() == kMaxPageSize || filled >> GetPageSize() == 0,
           "the EEPROM's page holds bytes past its end");
  if (!in.Applying() || bytes == nullptr) return;
  changed = changed || !std::equal(bytes, bytes + GetSize(), memory.get());
  std::copy_n(bytes, GetSize(), memory.get());
  clock = (lines & 1) != 0;
  dataIn = (lines & 2) != 0;
  dataOut = (lines & 4) != 0;
  sending = (lines & 8) != 0;
  acknowledged = (lines & 16) != 0;
  acknowledging = (lines & 32) != 0;
  phase = static_cast<Phase>(savedPhase);
  bit = savedBit;
  shift = savedShift;
  pointer = savedPointer;
  page = savedPage;
  pageFilled = filled;
}
