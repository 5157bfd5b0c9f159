// SPDX-License-Identifier: MIT
// The sound chip's noise source: a shift register that every write to the noise register
// resets to 0x10000. Each shift moves it right and feeds a bit into bit 16; the low bit
// is the output. Periodic noise feeds back bit 2, so the single set bit circulates and
// the output pulses once every 15 shifts; white noise feeds back bit 2 XOR bit 3, a
// sequence of 32767 shifts.
#pragma once

#include <cstdint>

class NoiseRegister {
 public:
  static constexpr uint32_t kReset = 0x10000;
  static constexpr uint32_t kPeriodicLength = 15;
  static constexpr uint32_t kWhiteLength = 32767;

  explicit NoiseRegister(bool white) : white(white) {}

  // Back to the start value, periodic or white from now on.
  void Restart(bool whiteNoise) {
    white = whiteNoise;
    bits = kReset;
  }
  // A value from a state: 17 bits, not 0 (it would stay there).
  static bool IsValid(uint32_t value) { return value != 0 && value < (1u << 17); }
  void Set(bool whiteNoise, uint32_t value) {
    white = whiteNoise;
    bits = value;
  }
  bool IsWhite() const { return white; }

  // Shifts once and returns the new output bit.
  int Shift() {
    const uint32_t feedback = white ? ((bits >> 2) ^ (bits >> 3)) & 1 : (bits >> 2) & 1;
    bits = (bits >> 1) | (feedback << 16);
    return static_cast<int>(bits & 1);
  }
  int Output() const { return static_cast<int>(bits & 1); }
  uint32_t Bits() const { return bits; }

 private:
  bool white;
  uint32_t bits = kReset;
};
