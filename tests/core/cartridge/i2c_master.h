// SPDX-License-Identifier: MIT
// The board's side of the two-wire bus, bit by bit, for the EEPROM tests: a start, a stop,
// a byte out with the EEPROM's acknowledge, a byte in with the board's. `Lines` has
// SetClock(bool), SetData(bool) and ReadData() -> bool (true high).
#pragma once

#include <cstdint>
#include <vector>

template <class Lines>
class I2cMaster {
 public:
  explicit I2cMaster(Lines lines) : lines(lines) {}

  // SDA falling while SCL is high; SCL then low.
  void Start() {
    lines.SetData(true);
    lines.SetClock(true);
    lines.SetData(false);
    lines.SetClock(false);
  }
  // SDA rising while SCL is high.
  void Stop() {
    lines.SetData(false);
    lines.SetClock(true);
    lines.SetData(true);
  }
  // Eight bits, most significant first; whether the EEPROM acknowledged.
  bool Send(uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) Clock((byte >> bit) & 1);
    lines.SetData(true);
    lines.SetClock(true);
    const bool acknowledged = !lines.ReadData();
    lines.SetClock(false);
    return acknowledged;
  }
  // `bits` bits only (a byte cut short), SCL left low.
  void SendBits(uint8_t byte, int bits) {
    for (int bit = 7; bit > 7 - bits; --bit) Clock((byte >> bit) & 1);
  }
  // Eight bits from the EEPROM, then the board's acknowledge (low) or not.
  uint8_t Receive(bool acknowledge) {
    lines.SetData(true);
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      lines.SetClock(true);
      byte = static_cast<uint8_t>(byte << 1 | (lines.ReadData() ? 1 : 0));
      lines.SetClock(false);
    }
    Clock(!acknowledge);
    lines.SetData(true);
    return byte;
  }

  // A whole write: start, the device address, the address bytes and the data, then a stop;
  // every acknowledge, in order.
  std::vector<bool> Write(const std::vector<uint8_t>& address, const std::vector<uint8_t>& data) {
    std::vector<bool> acks;
    Start();
    acks.push_back(Send(0xA0));
    for (uint8_t byte : address) acks.push_back(Send(byte));
    for (uint8_t byte : data) acks.push_back(Send(byte));
    Stop();
    return acks;
  }
  // A random read: the address written, a repeated start, then `count` bytes.
  std::vector<uint8_t> Read(const std::vector<uint8_t>& address, size_t count) {
    Start();
    Send(0xA0);
    for (uint8_t byte : address) Send(byte);
    return ReadOn(count);
  }
  // From where the EEPROM's address pointer stands.
  std::vector<uint8_t> ReadOn(size_t count) {
    Start();
    Send(0xA1);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(Receive(i + 1 < count));
    Stop();
    return bytes;
  }

  Lines lines;

 private:
  void Clock(bool data) {
    lines.SetData(data);
    lines.SetClock(true);
    lines.SetClock(false);
  }
};
