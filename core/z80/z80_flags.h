// SPDX-License-Identifier: MIT
// Flag computations shared by every instruction group. Bits 5 and 3 of F are never
// produced here: callers that write the whole of F get them as 0, callers that keep part of
// F merge with their own mask.
#pragma once

#include <array>
#include <cstdint>

namespace z80 {

inline constexpr uint8_t kS = 0x80;
inline constexpr uint8_t kZ = 0x40;
inline constexpr uint8_t kH = 0x10;
inline constexpr uint8_t kPV = 0x04;
inline constexpr uint8_t kN = 0x02;
inline constexpr uint8_t kC = 0x01;
inline constexpr uint8_t kBits53 = 0x28;

// Entry v is 1 when v has an even number of set bits.
inline constexpr std::array<uint8_t, 256> kParity = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
    table[v] = (bits & 1) == 0 ? 1 : 0;
  }
  return table;
}();

// S and Z of a byte result.
inline constexpr std::array<uint8_t, 256> kSZ = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    table[v] = static_cast<uint8_t>((v & kS) | (v == 0 ? kZ : 0));
  }
  return table;
}();

// S, Z and parity of a byte result: the whole F of OR, XOR, the CB shifts and IN r,(C)
// apart from C.
inline constexpr std::array<uint8_t, 256> kSZP = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(kSZ[v] | (kParity[v] ? kPV : 0));
  return table;
}();

struct ByteResult {
  uint8_t value;
  uint8_t flags;
};

struct WordResult {
  uint16_t value;
  uint8_t flags;
};

// H, P/V (overflow) and C of an 8-bit addition or subtraction, indexed by bits 4-8 of
// a ^ x ^ result, with the result taken to 9 bits: bit 4 is the carry (borrow) into bit 4,
// bit 7 the one into bit 7 and bit 8 the one out of it; overflow is a carry into bit 7
// without one out of it, or the other way round. N is set in the subtraction table.
constexpr std::array<uint8_t, 32> ArithmeticFlags(uint8_t n) {
  std::array<uint8_t, 32> table{};
  for (unsigned k = 0; k < 32; ++k) {
    const unsigned into7 = (k >> 3) & 1;
    const unsigned out7 = (k >> 4) & 1;
    table[k] = static_cast<uint8_t>(((k & 1) != 0 ? kH : 0) | (into7 != out7 ? kPV : 0) |
                                    (out7 != 0 ? kC : 0) | n);
  }
  return table;
}
inline constexpr std::array<uint8_t, 32> kAddFlags = ArithmeticFlags(0);
inline constexpr std::array<uint8_t, 32> kSubFlags = ArithmeticFlags(kN);

// ADD A,x and ADC A,x (carry = 0 or 1).
constexpr ByteResult Add8(uint8_t a, uint8_t x, unsigned carry) {
  const unsigned sum = a + x + carry;
  const auto value = static_cast<uint8_t>(sum);
  return {value, static_cast<uint8_t>(kSZ[value] | kAddFlags[(a ^ x ^ sum) >> 4])};
}

// SUB x, SBC A,x and CP x; the borrow is C.
constexpr ByteResult Sub8(uint8_t a, uint8_t x, unsigned carry) {
  const unsigned difference = (a - x - carry) & 0x1FFu;
  const auto value = static_cast<uint8_t>(difference);
  return {value, static_cast<uint8_t>(kSZ[value] | kSubFlags[(a ^ x ^ difference) >> 4])};
}

// INC: C is kept, everything else (bits 5, 3 included) is rewritten.
constexpr uint8_t IncFlags(uint8_t old, uint8_t f) {
  const auto value = static_cast<uint8_t>(old + 1);
  return static_cast<uint8_t>((f & kC) | kSZ[value] | ((old & 0x0F) == 0x0F ? kH : 0) |
                              (old == 0x7F ? kPV : 0));
}

constexpr uint8_t DecFlags(uint8_t old, uint8_t f) {
  const auto value = static_cast<uint8_t>(old - 1);
  return static_cast<uint8_t>((f & kC) | kSZ[value] | ((old & 0x0F) == 0 ? kH : 0) |
                              (old == 0x80 ? kPV : 0) | kN);
}

// Precomputed INC/DEC flags without C, indexed by the old value.
inline constexpr std::array<uint8_t, 256> kIncFlags = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = IncFlags(static_cast<uint8_t>(v), 0);
  return table;
}();

inline constexpr std::array<uint8_t, 256> kDecFlags = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = DecFlags(static_cast<uint8_t>(v), 0);
  return table;
}();

// ADD HL,rr (also IX, IY): H is the carry out of bit 11, N = 0, C the carry out of bit 15;
// S, Z, P/V and bits 5, 3 are kept.
constexpr WordResult Add16(uint16_t hl, uint16_t rr, uint8_t f) {
  const uint32_t sum = uint32_t{hl} + rr;
  const auto value = static_cast<uint16_t>(sum);
  return {value, static_cast<uint8_t>((f & (kS | kZ | kPV | kBits53)) |
                                      (((hl ^ rr ^ sum) >> 8) & kH) | (sum >> 16))};
}

constexpr WordResult Adc16(uint16_t hl, uint16_t rr, unsigned carry) {
  const uint32_t sum = uint32_t{hl} + rr + carry;
  const auto value = static_cast<uint16_t>(sum);
  const unsigned overflow = ((hl ^ value) & (rr ^ value) & 0x8000u) >> 13;
  return {value, static_cast<uint8_t>(((value >> 8) & kS) | (value == 0 ? kZ : 0) |
                                      (((hl ^ rr ^ sum) >> 8) & kH) | overflow | (sum >> 16))};
}

constexpr WordResult Sbc16(uint16_t hl, uint16_t rr, unsigned carry) {
  const uint32_t diff = uint32_t{hl} - rr - carry;
  const auto value = static_cast<uint16_t>(diff);
  const unsigned overflow = ((hl ^ rr) & (hl ^ value) & 0x8000u) >> 13;
  return {value, static_cast<uint8_t>(((value >> 8) & kS) | (value == 0 ? kZ : 0) |
                                      (((hl ^ rr ^ diff) >> 8) & kH) | overflow | kN |
                                      ((diff >> 16) & kC))};
}

// DAA over every A, C, H and N: 0x06 corrects the low digit, 0x60 the high one. After an
// addition H tells whether the low digit overflowed; after a subtraction it is kept only
// while the low digit did not borrow past 6.
constexpr ByteResult Daa(uint8_t a, uint8_t f) {
  const unsigned low = a & 0x0Fu;
  unsigned adjust = 0;
  uint8_t carry = 0;
  if ((f & kC) != 0 || a > 0x99) {
    adjust = 0x60;
    carry = kC;
  }
  if ((f & kH) != 0 || low > 9) adjust |= 0x06;
  uint8_t value = 0;
  uint8_t half = 0;
  if ((f & kN) != 0) {
    value = static_cast<uint8_t>(a - adjust);
    half = ((f & kH) != 0 && low < 6) ? kH : 0;
  } else {
    value = static_cast<uint8_t>(a + adjust);
    half = low > 9 ? kH : 0;
  }
  return {value, static_cast<uint8_t>(kSZP[value] | half | (f & kN) | carry)};
}

// The CB rotates and shifts, in opcode order (operation = bits 3-5 of the CB byte).
enum class Shift { Rlc, Rrc, Rl, Rr, Sla, Sra, Sll, Srl };

// Result and full F (S, Z, P/V from the result, H = N = 0, C the bit shifted out).
template <Shift Op>
constexpr ByteResult ShiftOp(uint8_t v, uint8_t f) {
  unsigned value = 0;
  unsigned carry = 0;
  if constexpr (Op == Shift::Rlc) {
    value = (v << 1) | (v >> 7);
    carry = v >> 7;
  } else if constexpr (Op == Shift::Rrc) {
    value = (v >> 1) | (v << 7);
    carry = v & 1u;
  } else if constexpr (Op == Shift::Rl) {
    value = (v << 1) | (f & kC);
    carry = v >> 7;
  } else if constexpr (Op == Shift::Rr) {
    value = (v >> 1) | ((f & kC) << 7);
    carry = v & 1u;
  } else if constexpr (Op == Shift::Sla) {
    value = v << 1;
    carry = v >> 7;
  } else if constexpr (Op == Shift::Sra) {
    value = (v >> 1) | (v & 0x80u);
    carry = v & 1u;
  } else if constexpr (Op == Shift::Sll) {
    value = (v << 1) | 1u;
    carry = v >> 7;
  } else {
    value = v >> 1;
    carry = v & 1u;
  }
  const auto result = static_cast<uint8_t>(value);
  return {result, static_cast<uint8_t>(kSZP[result] | carry)};
}

// BIT b: Z = NOT bit, H = 1, N = 0; S, P/V, C and bits 5, 3 kept.
constexpr uint8_t BitFlags(uint8_t v, int bit, uint8_t f) {
  return static_cast<uint8_t>((f & (kS | kPV | kC | kBits53)) | kH |
                              (((v >> bit) & 1) != 0 ? 0 : kZ));
}

}  // namespace z80
