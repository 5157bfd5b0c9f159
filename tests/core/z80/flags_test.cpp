// SPDX-License-Identifier: MIT
// The flag helpers against plain reference implementations written from the documented
// rules (signed arithmetic for overflow, nibble sums for half carry, bit loops for parity).
#include "core/z80/z80_flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using namespace z80;

uint8_t RefSZ(int value) {
  const auto v = static_cast<uint8_t>(value);
  return static_cast<uint8_t>((v & 0x80 ? kS : 0) | (v == 0 ? kZ : 0));
}

bool RefEvenParity(uint8_t v) {
  int bits = 0;
  for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
  return bits % 2 == 0;
}

TEST(ParityTable, MatchesBitCount) {
  EXPECT_EQ(kParity[0], 1);
  EXPECT_EQ(kParity[1], 0);
  EXPECT_EQ(kParity[3], 1);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(kParity[v], RefEvenParity(static_cast<uint8_t>(v)) ? 1 : 0) << v;
    EXPECT_EQ(kSZP[v], RefSZ(v) | (RefEvenParity(static_cast<uint8_t>(v)) ? kPV : 0)) << v;
  }
}

TEST(ByteArithmetic, AddAndSubtractOverEveryOperandAndCarry) {
  for (int a = 0; a < 256; ++a) {
    for (int x = 0; x < 256; ++x) {
      for (int c = 0; c < 2; ++c) {
        const int sum = a + x + c;
        const int signedSum = int8_t(a) + int8_t(x) + c;
        const uint8_t addFlags = RefSZ(sum) | (((a & 0xF) + (x & 0xF) + c) > 0xF ? kH : 0) |
                                 (signedSum < -128 || signedSum > 127 ? kPV : 0) |
                                 (sum > 0xFF ? kC : 0);
        const auto add = Add8(uint8_t(a), uint8_t(x), c);
        ASSERT_EQ(add.value, uint8_t(sum)) << a << "+" << x << "+" << c;
        ASSERT_EQ(add.flags, addFlags) << a << "+" << x << "+" << c;

        const int diff = a - x - c;
        const int signedDiff = int8_t(a) - int8_t(x) - c;
        const uint8_t subFlags = RefSZ(diff) | (((a & 0xF) - (x & 0xF) - c) < 0 ? kH : 0) |
                                 (signedDiff < -128 || signedDiff > 127 ? kPV : 0) | kN |
                                 (diff < 0 ? kC : 0);
        const auto sub = Sub8(uint8_t(a), uint8_t(x), c);
        ASSERT_EQ(sub.value, uint8_t(diff)) << a << "-" << x << "-" << c;
        ASSERT_EQ(sub.flags, subFlags) << a << "-" << x << "-" << c;
      }
    }
  }
}

TEST(ByteArithmetic, IncAndDecKeepCarryOnly) {
  for (int v = 0; v < 256; ++v) {
    for (uint8_t f : {uint8_t{0x00}, uint8_t{0xFF}}) {
      const uint8_t inc =
          (f & kC) | RefSZ(v + 1) | ((v & 0xF) == 0xF ? kH : 0) | (int8_t(v) == 127 ? kPV : 0);
      EXPECT_EQ(IncFlags(uint8_t(v), f), inc) << v;
      EXPECT_EQ(static_cast<uint8_t>((f & kC) | kIncFlags[v]), inc) << v;
      const uint8_t dec =
          (f & kC) | RefSZ(v - 1) | ((v & 0xF) == 0 ? kH : 0) | (int8_t(v) == -128 ? kPV : 0) | kN;
      EXPECT_EQ(DecFlags(uint8_t(v), f), dec) << v;
      EXPECT_EQ(static_cast<uint8_t>((f & kC) | kDecFlags[v]), dec) << v;
    }
  }
}

// 2^33 operand pairs are too many: edge values against each other plus a random sample.
TEST(WordArithmetic, AddAdcSbcAgainstReference) {
  std::vector<std::pair<uint16_t, uint16_t>> pairs;
  const uint16_t edges[] = {0x0000, 0x0001, 0x0FFF, 0x1000, 0x7FFF, 0x8000,
                            0x8FFF, 0xF000, 0xFFFE, 0xFFFF, 0x00FF, 0x0100};
  for (uint16_t a : edges) {
    for (uint16_t b : edges) pairs.emplace_back(a, b);
  }
  std::mt19937 rng(12345);
  for (int k = 0; k < 200000; ++k) pairs.emplace_back(uint16_t(rng()), uint16_t(rng()));

  for (const auto& [hl, rr] : pairs) {
    for (int c = 0; c < 2; ++c) {
      // ADD HL,rr keeps S, Z, P/V and bits 5, 3; H is the carry out of bit 11.
      for (uint8_t f : {uint8_t{0x00}, uint8_t{0xED}}) {
        const int sum = hl + rr;
        const uint8_t want = (f & (kS | kZ | kPV | kBits53)) |
                             (((hl & 0xFFF) + (rr & 0xFFF)) > 0xFFF ? kH : 0) |
                             (sum > 0xFFFF ? kC : 0);
        const auto r = Add16(hl, rr, f);
        ASSERT_EQ(r.value, uint16_t(sum));
        ASSERT_EQ(r.flags, want) << hl << "+" << rr;
      }
      const int sum = hl + rr + c;
      const int signedSum = int16_t(hl) + int16_t(rr) + c;
      const uint8_t adc = (uint16_t(sum) & 0x8000 ? kS : 0) | (uint16_t(sum) == 0 ? kZ : 0) |
                          (((hl & 0xFFF) + (rr & 0xFFF) + c) > 0xFFF ? kH : 0) |
                          (signedSum < -32768 || signedSum > 32767 ? kPV : 0) |
                          (sum > 0xFFFF ? kC : 0);
      const auto a = Adc16(hl, rr, c);
      ASSERT_EQ(a.value, uint16_t(sum));
      ASSERT_EQ(a.flags, adc) << hl << "+" << rr << "+" << c;

      const int diff = hl - rr - c;
      const int signedDiff = int16_t(hl) - int16_t(rr) - c;
      const uint8_t sbc = (uint16_t(diff) & 0x8000 ? kS : 0) | (uint16_t(diff) == 0 ? kZ : 0) |
                          (((hl & 0xFFF) - (rr & 0xFFF) - c) < 0 ? kH : 0) |
                          (signedDiff < -32768 || signedDiff > 32767 ? kPV : 0) | kN |
                          (diff < 0 ? kC : 0);
      const auto s = Sbc16(hl, rr, c);
      ASSERT_EQ(s.value, uint16_t(diff));
      ASSERT_EQ(s.flags, sbc) << hl << "-" << rr << "-" << c;
    }
  }
}

// The documented DAA as a lookup over the digits: the correction from C, the high digit, H
// and the low digit; C after from C and the digits; H after from N, H and the low digit.
struct DaaRef {
  uint8_t value;
  uint8_t flags;
};

DaaRef ReferenceDaa(uint8_t a, bool c, bool h, bool n) {
  const int hi = a >> 4;
  const int lo = a & 0xF;
  int diff = 0;
  if (!c) {
    if (hi <= 9 && !h && lo <= 9)
      diff = 0x00;
    else if (hi <= 9 && h && lo <= 9)
      diff = 0x06;
    else if (hi <= 8 && lo >= 10)
      diff = 0x06;
    else if (hi >= 10 && !h && lo <= 9)
      diff = 0x60;
    else if (hi >= 9 && lo >= 10)
      diff = 0x66;
    else
      diff = 0x66;  // high digit a-f, H set, low digit 0-9
  } else {
    if (!h && lo <= 9)
      diff = 0x60;
    else
      diff = 0x66;
  }
  bool carryOut = c;
  if (!c) carryOut = (hi >= 9 && lo >= 10) || (hi >= 10 && lo <= 9);
  const bool halfOut = n ? (h && lo <= 5) : (lo >= 10);
  const auto value = static_cast<uint8_t>(n ? a - diff : a + diff);
  const uint8_t flags = RefSZ(value) | (RefEvenParity(value) ? kPV : 0) | (halfOut ? kH : 0) |
                        (n ? kN : 0) | (carryOut ? kC : 0);
  return {value, flags};
}

TEST(Daa, EveryAccumulatorAndFlagCombination) {
  for (int a = 0; a < 256; ++a) {
    for (int bits = 0; bits < 8; ++bits) {
      const bool c = bits & 1, h = bits & 2, n = bits & 4;
      // Bits 5 and 3 set on input must not survive: DAA writes the whole of F.
      const uint8_t f = (c ? kC : 0) | (h ? kH : 0) | (n ? kN : 0) | kBits53;
      const auto want = ReferenceDaa(uint8_t(a), c, h, n);
      const auto got = Daa(uint8_t(a), f);
      ASSERT_EQ(got.value, want.value) << "A=" << a << " C=" << c << " H=" << h << " N=" << n;
      ASSERT_EQ(got.flags, want.flags) << "A=" << a << " C=" << c << " H=" << h << " N=" << n;
    }
  }
}

TEST(Daa, DocumentedExamples) {
  // 0x15 + 0x27 = 0x3C: 0x42, carry clear, H from the low digit overflowing.
  auto r = Daa(0x3C, 0);
  EXPECT_EQ(r.value, 0x42);
  EXPECT_EQ(r.flags, kH | kPV);
  // 0x99 + 0x01 = 0x9A: 0x00 with Z, P/V, C (and H).
  r = Daa(0x9A, 0);
  EXPECT_EQ(r.value, 0x00);
  EXPECT_EQ(r.flags, kZ | kH | kPV | kC);
  // 0x9A-0x9F with H set after an addition need both corrections.
  r = Daa(0x9C, kH);
  EXPECT_EQ(r.value, 0x02);
  EXPECT_EQ(r.flags & kC, kC);
  // 0x10 - 0x01 = 0x0F with H set: 0x09, H cleared (low digit 0xF is not below 6).
  r = Daa(0x0F, kN | kH);
  EXPECT_EQ(r.value, 0x09);
  EXPECT_EQ(r.flags, kN | kPV);
}

template <Shift Op>
void CheckShift(int (*ref)(int v, int c, int* out)) {
  for (int v = 0; v < 256; ++v) {
    for (int c = 0; c < 2; ++c) {
      int carry = 0;
      const auto value = static_cast<uint8_t>(ref(v, c, &carry));
      const auto r = ShiftOp<Op>(uint8_t(v), static_cast<uint8_t>(c ? kC | kH | kN : 0));
      ASSERT_EQ(r.value, value) << static_cast<int>(Op) << " " << v;
      ASSERT_EQ(r.flags, RefSZ(value) | (RefEvenParity(value) ? kPV : 0) | carry)
          << static_cast<int>(Op) << " " << v;
    }
  }
}

TEST(Shifts, EveryOperationOverEveryValue) {
  // Bit lists: result bit k comes from the named source bit (or carry / constant).
  CheckShift<Shift::Rlc>([](int v, int, int* c) { return *c = v >> 7, (v << 1) | (v >> 7); });
  CheckShift<Shift::Rrc>([](int v, int, int* c) { return *c = v & 1, (v >> 1) | ((v & 1) << 7); });
  CheckShift<Shift::Rl>([](int v, int cin, int* c) { return *c = v >> 7, (v << 1) | cin; });
  CheckShift<Shift::Rr>([](int v, int cin, int* c) { return *c = v & 1, (v >> 1) | (cin << 7); });
  CheckShift<Shift::Sla>([](int v, int, int* c) { return *c = v >> 7, v << 1; });
  CheckShift<Shift::Sra>([](int v, int, int* c) { return *c = v & 1, (v >> 1) | (v & 0x80); });
  CheckShift<Shift::Sll>([](int v, int, int* c) { return *c = v >> 7, (v << 1) | 1; });
  CheckShift<Shift::Srl>([](int v, int, int* c) { return *c = v & 1, v >> 1; });
}

TEST(Bit, ZeroFromTestedBitOthersKept) {
  for (int v = 0; v < 256; ++v) {
    for (int bit = 0; bit < 8; ++bit) {
      for (uint8_t f : {uint8_t{0x00}, uint8_t{0xFF}}) {
        const uint8_t want = (f & (kS | kPV | kC | kBits53)) | kH | ((v >> bit) & 1 ? 0 : kZ);
        ASSERT_EQ(BitFlags(uint8_t(v), bit, f), want) << v << " bit " << bit;
      }
    }
  }
}

}  // namespace
