// SPDX-License-Identifier: MIT
// T-state tables, one per dispatch stage. Each stage adds its own entry after its
// instruction has run; prefix entries are 0 so that a prefixed instruction costs the entry
// of its last stage. Conditional instructions hold the not-taken count and add the rest when
// taken; a repeating block instruction adds 5 to its step each time it repeats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace z80 {

// clang-format off
inline constexpr std::array<uint8_t, 256> kMainCycles = {
   4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,  // 0x00
   8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,  // 0x10
   7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,  // 0x20
   7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,  // 0x30
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x40
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x50
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x60
   7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x70
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x80
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0x90
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0xA0
   4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 0xB0
   5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,  // 0xC0
   5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,  // 0xD0
   5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,  // 0xE0
   5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,  // 0xF0
};

inline constexpr std::array<uint8_t, 256> kCbCycles = {
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x00
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x10
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x20
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x30
   8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,  // 0x40
   8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,  // 0x50
   8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,  // 0x60
   8,  8,  8,  8,  8,  8, 12,  8,  8,  8,  8,  8,  8,  8, 12,  8,  // 0x70
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x80
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0x90
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xA0
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xB0
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xC0
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xD0
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xE0
   8,  8,  8,  8,  8,  8, 15,  8,  8,  8,  8,  8,  8,  8, 15,  8,  // 0xF0
};

// Invalid entries are 0, except 0x70 (IN F,(C) on silicon), which traps after 12.
inline constexpr std::array<uint8_t, 256> kEdCycles = {
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x00
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x10
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x20
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x30
  12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  0, 14,  0,  9,  // 0x40
  12, 12, 15, 20,  0,  0,  8,  9, 12, 12, 15, 20,  0,  0,  8,  9,  // 0x50
  12, 12, 15, 20,  0,  0,  0, 18, 12, 12, 15, 20,  0,  0,  0, 18,  // 0x60
  12,  0, 15, 20,  0,  0,  0,  0, 12, 12, 15, 20,  0,  0,  0,  0,  // 0x70
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x80
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0x90
  16, 16, 16, 16,  0,  0,  0,  0, 16, 16, 16, 16,  0,  0,  0,  0,  // 0xA0
  16, 16, 16, 16,  0,  0,  0,  0, 16, 16, 16, 16,  0,  0,  0,  0,  // 0xB0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xC0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xD0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xE0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xF0
};

// After DD or FD. Invalid entries are 0, except 0x76 (HALT on silicon), which traps after
// 19; 0xCB hands over to the index-CB stage, which adds its own entry.
inline constexpr std::array<uint8_t, 256> kIndexCycles = {
   0,  0,  0,  0,  0,  0,  0,  0,  0, 15,  0,  0,  0,  0,  0,  0,  // 0x00
   0,  0,  0,  0,  0,  0,  0,  0,  0, 15,  0,  0,  0,  0,  0,  0,  // 0x10
   0, 14, 20, 10,  0,  0,  0,  0,  0, 15, 20, 10,  0,  0,  0,  0,  // 0x20
   0,  0,  0,  0, 23, 23, 19,  0,  0, 15,  0,  0,  0,  0,  0,  0,  // 0x30
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x40
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x50
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x60
  19, 19, 19, 19, 19, 19, 19, 19,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x70
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x80
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0x90
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0xA0
   0,  0,  0,  0,  0,  0, 19,  0,  0,  0,  0,  0,  0,  0, 19,  0,  // 0xB0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xC0
   0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 0xD0
   0, 14,  0, 23,  0, 15,  0,  0,  0,  8,  0,  0,  0,  0,  0,  0,  // 0xE0
   0,  0,  0,  0,  0,  0,  0,  0,  0, 10,  0,  0,  0,  0,  0,  0,  // 0xF0
};

// Fourth byte of DD CB d op / FD CB d op. The whole BIT range counts 20, the invalid
// entries in it included.
inline constexpr std::array<uint8_t, 256> kIndexCbCycles = {
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x00
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x10
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x20
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x30
  20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 0x40
  20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 0x50
  20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 0x60
  20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 0x70
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x80
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0x90
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xA0
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xB0
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xC0
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xD0
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xE0
   0,  0,  0,  0,  0,  0, 23,  0,  0,  0,  0,  0,  0,  0, 23,  0,  // 0xF0
};
// clang-format on

// The five tables of one timing.
struct CycleTables {
  std::array<uint8_t, 256> main;
  std::array<uint8_t, 256> cb;
  std::array<uint8_t, 256> ed;
  std::array<uint8_t, 256> index;
  std::array<uint8_t, 256> indexCb;
};

constexpr std::array<uint8_t, 256> PlusOne(const std::array<uint8_t, 256>& table) {
  std::array<uint8_t, 256> plus{};
  for (size_t k = 0; k < table.size(); ++k) plus[k] = static_cast<uint8_t>(table[k] + 1);
  return plus;
}

// A bare Z80, as the instruction vectors count.
inline constexpr CycleTables kBareCycles{kMainCycles, kCbCycles, kEdCycles, kIndexCycles,
                                         kIndexCbCycles};
// One wait state in every opcode fetch (M1): each of the first four stages fetches one
// opcode byte, so an unprefixed instruction costs 1 more and a prefixed one 2 more (the
// displacement and operation bytes of DD CB d op are plain reads).
inline constexpr CycleTables kM1WaitCycles{PlusOne(kMainCycles), PlusOne(kCbCycles),
                                           PlusOne(kEdCycles), PlusOne(kIndexCycles),
                                           kIndexCbCycles};

// The length of each stage's instructions in bytes, their prefixes included: the address of
// the instruction a data or port access belongs to is PC less it, since every instruction
// has fetched all its bytes before its first access. (Prefix entries and invalid sequences,
// which make no access, hold whatever the rule gives.)
constexpr uint8_t MainLength(uint8_t op) {
  const int x = op >> 6;
  const int y = (op >> 3) & 7;
  const int z = op & 7;
  if (x == 0) {
    if ((z == 0 && y >= 2) || z == 6) return 2;                    // DJNZ, JR, LD r,n
    if ((z == 1 && (y & 1) == 0) || (z == 2 && y >= 4)) return 3;  // LD rr,nn, LD (nn)
    return 1;
  }
  if (x == 3) {
    if (z == 2 || z == 4 || (z == 3 && y == 0) || (z == 5 && y == 1)) return 3;  // JP, CALL
    if (z == 6 || (z == 3 && (y == 2 || y == 3))) return 2;                      // ALU n, IN, OUT
  }
  return 1;
}
// After DD or FD: the prefix, the unprefixed form, and the displacement of (IX+d).
constexpr uint8_t IndexLength(uint8_t op) {
  const int x = op >> 6;
  const int y = (op >> 3) & 7;
  const int z = op & 7;
  const bool displaced = (x == 0 && y == 6 && z >= 4 && z <= 6) ||
                         (x == 1 && (y == 6) != (z == 6)) || (x == 2 && z == 6);
  return static_cast<uint8_t>(1 + MainLength(op) + (displaced ? 1 : 0));
}
// ED x3 (LD (nn),rr and LD rr,(nn)) carry an address.
constexpr uint8_t EdLength(uint8_t op) {
  return (op & 0xC7) == 0x43 ? 4 : 2;
}
inline constexpr uint8_t kCbLength = 2;
inline constexpr uint8_t kIndexCbLength = 4;

}  // namespace z80
