// The DD CB d op / FD CB d op instructions: the CB operations on (X+d). Only the forms
// whose low three bits are 110 exist; the others are invalid 4-byte sequences.
#include "z80/z80_ops.h"

namespace z80 {
namespace {

using Ops = Z80Ops;
using C = Z80Cpu;

uint32_t TRAP4(C& c, uint16_t&, uint8_t) {
  Ops::Trap(c, 4);
  return kReloadLoopState;
}
template <Shift Op>
uint32_t SHIFT_XYd(C& c, uint16_t& xy, uint8_t d) {
  const uint16_t address = Ops::Displaced(xy, d);
  Ops::Write(c, address, Ops::ShiftValue<Op>(c, Ops::Read(c, address)));
  return 0;
}
template <int B>
uint32_t BIT_b_XYd(C& c, uint16_t& xy, uint8_t d) {
  Ops::Bit(c, Ops::Read(c, Ops::Displaced(xy, d)), B);
  return 0;
}
template <int B>
uint32_t RES_b_XYd(C& c, uint16_t& xy, uint8_t d) {
  const uint16_t address = Ops::Displaced(xy, d);
  Ops::Write(c, address, static_cast<uint8_t>(Ops::Read(c, address) & ~(1u << B)));
  return 0;
}
template <int B>
uint32_t SET_b_XYd(C& c, uint16_t& xy, uint8_t d) {
  const uint16_t address = Ops::Displaced(xy, d);
  Ops::Write(c, address, static_cast<uint8_t>(Ops::Read(c, address) | (1u << B)));
  return 0;
}

}  // namespace

// clang-format off
const std::array<IndexCbHandler, 256> kIndexCbOps = {
    TRAP4,                      // 0x00
    TRAP4,                      // 0x01
    TRAP4,                      // 0x02
    TRAP4,                      // 0x03
    TRAP4,                      // 0x04
    TRAP4,                      // 0x05
    SHIFT_XYd<Shift::Rlc>,      // 0x06
    TRAP4,                      // 0x07
    TRAP4,                      // 0x08
    TRAP4,                      // 0x09
    TRAP4,                      // 0x0A
    TRAP4,                      // 0x0B
    TRAP4,                      // 0x0C
    TRAP4,                      // 0x0D
    SHIFT_XYd<Shift::Rrc>,      // 0x0E
    TRAP4,                      // 0x0F
    TRAP4,                      // 0x10
    TRAP4,                      // 0x11
    TRAP4,                      // 0x12
    TRAP4,                      // 0x13
    TRAP4,                      // 0x14
    TRAP4,                      // 0x15
    SHIFT_XYd<Shift::Rl>,       // 0x16
    TRAP4,                      // 0x17
    TRAP4,                      // 0x18
    TRAP4,                      // 0x19
    TRAP4,                      // 0x1A
    TRAP4,                      // 0x1B
    TRAP4,                      // 0x1C
    TRAP4,                      // 0x1D
    SHIFT_XYd<Shift::Rr>,       // 0x1E
    TRAP4,                      // 0x1F
    TRAP4,                      // 0x20
    TRAP4,                      // 0x21
    TRAP4,                      // 0x22
    TRAP4,                      // 0x23
    TRAP4,                      // 0x24
    TRAP4,                      // 0x25
    SHIFT_XYd<Shift::Sla>,      // 0x26
    TRAP4,                      // 0x27
    TRAP4,                      // 0x28
    TRAP4,                      // 0x29
    TRAP4,                      // 0x2A
    TRAP4,                      // 0x2B
    TRAP4,                      // 0x2C
    TRAP4,                      // 0x2D
    SHIFT_XYd<Shift::Sra>,      // 0x2E
    TRAP4,                      // 0x2F
    TRAP4,                      // 0x30
    TRAP4,                      // 0x31
    TRAP4,                      // 0x32
    TRAP4,                      // 0x33
    TRAP4,                      // 0x34
    TRAP4,                      // 0x35
    SHIFT_XYd<Shift::Sll>,      // 0x36
    TRAP4,                      // 0x37
    TRAP4,                      // 0x38
    TRAP4,                      // 0x39
    TRAP4,                      // 0x3A
    TRAP4,                      // 0x3B
    TRAP4,                      // 0x3C
    TRAP4,                      // 0x3D
    SHIFT_XYd<Shift::Srl>,      // 0x3E
    TRAP4,                      // 0x3F
    TRAP4,                      // 0x40
    TRAP4,                      // 0x41
    TRAP4,                      // 0x42
    TRAP4,                      // 0x43
    TRAP4,                      // 0x44
    TRAP4,                      // 0x45
    BIT_b_XYd<0>,               // 0x46
    TRAP4,                      // 0x47
    TRAP4,                      // 0x48
    TRAP4,                      // 0x49
    TRAP4,                      // 0x4A
    TRAP4,                      // 0x4B
    TRAP4,                      // 0x4C
    TRAP4,                      // 0x4D
    BIT_b_XYd<1>,               // 0x4E
    TRAP4,                      // 0x4F
    TRAP4,                      // 0x50
    TRAP4,                      // 0x51
    TRAP4,                      // 0x52
    TRAP4,                      // 0x53
    TRAP4,                      // 0x54
    TRAP4,                      // 0x55
    BIT_b_XYd<2>,               // 0x56
    TRAP4,                      // 0x57
    TRAP4,                      // 0x58
    TRAP4,                      // 0x59
    TRAP4,                      // 0x5A
    TRAP4,                      // 0x5B
    TRAP4,                      // 0x5C
    TRAP4,                      // 0x5D
    BIT_b_XYd<3>,               // 0x5E
    TRAP4,                      // 0x5F
    TRAP4,                      // 0x60
    TRAP4,                      // 0x61
    TRAP4,                      // 0x62
    TRAP4,                      // 0x63
    TRAP4,                      // 0x64
    TRAP4,                      // 0x65
    BIT_b_XYd<4>,               // 0x66
    TRAP4,                      // 0x67
    TRAP4,                      // 0x68
    TRAP4,                      // 0x69
    TRAP4,                      // 0x6A
    TRAP4,                      // 0x6B
    TRAP4,                      // 0x6C
    TRAP4,                      // 0x6D
    BIT_b_XYd<5>,               // 0x6E
    TRAP4,                      // 0x6F
    TRAP4,                      // 0x70
    TRAP4,                      // 0x71
    TRAP4,                      // 0x72
    TRAP4,                      // 0x73
    TRAP4,                      // 0x74
    TRAP4,                      // 0x75
    BIT_b_XYd<6>,               // 0x76
    TRAP4,                      // 0x77
    TRAP4,                      // 0x78
    TRAP4,                      // 0x79
    TRAP4,                      // 0x7A
    TRAP4,                      // 0x7B
    TRAP4,                      // 0x7C
    TRAP4,                      // 0x7D
    BIT_b_XYd<7>,               // 0x7E
    TRAP4,                      // 0x7F
    TRAP4,                      // 0x80
    TRAP4,                      // 0x81
    TRAP4,                      // 0x82
    TRAP4,                      // 0x83
    TRAP4,                      // 0x84
    TRAP4,                      // 0x85
    RES_b_XYd<0>,               // 0x86
    TRAP4,                      // 0x87
    TRAP4,                      // 0x88
    TRAP4,                      // 0x89
    TRAP4,                      // 0x8A
    TRAP4,                      // 0x8B
    TRAP4,                      // 0x8C
    TRAP4,                      // 0x8D
    RES_b_XYd<1>,               // 0x8E
    TRAP4,                      // 0x8F
    TRAP4,                      // 0x90
    TRAP4,                      // 0x91
    TRAP4,                      // 0x92
    TRAP4,                      // 0x93
    TRAP4,                      // 0x94
    TRAP4,                      // 0x95
    RES_b_XYd<2>,               // 0x96
    TRAP4,                      // 0x97
    TRAP4,                      // 0x98
    TRAP4,                      // 0x99
    TRAP4,                      // 0x9A
    TRAP4,                      // 0x9B
    TRAP4,                      // 0x9C
    TRAP4,                      // 0x9D
    RES_b_XYd<3>,               // 0x9E
    TRAP4,                      // 0x9F
    TRAP4,                      // 0xA0
    TRAP4,                      // 0xA1
    TRAP4,                      // 0xA2
    TRAP4,                      // 0xA3
    TRAP4,                      // 0xA4
    TRAP4,                      // 0xA5
    RES_b_XYd<4>,               // 0xA6
    TRAP4,                      // 0xA7
    TRAP4,                      // 0xA8
    TRAP4,                      // 0xA9
    TRAP4,                      // 0xAA
    TRAP4,                      // 0xAB
    TRAP4,                      // 0xAC
    TRAP4,                      // 0xAD
    RES_b_XYd<5>,               // 0xAE
    TRAP4,                      // 0xAF
    TRAP4,                      // 0xB0
    TRAP4,                      // 0xB1
    TRAP4,                      // 0xB2
    TRAP4,                      // 0xB3
    TRAP4,                      // 0xB4
    TRAP4,                      // 0xB5
    RES_b_XYd<6>,               // 0xB6
    TRAP4,                      // 0xB7
    TRAP4,                      // 0xB8
    TRAP4,                      // 0xB9
    TRAP4,                      // 0xBA
    TRAP4,                      // 0xBB
    TRAP4,                      // 0xBC
    TRAP4,                      // 0xBD
    RES_b_XYd<7>,               // 0xBE
    TRAP4,                      // 0xBF
    TRAP4,                      // 0xC0
    TRAP4,                      // 0xC1
    TRAP4,                      // 0xC2
    TRAP4,                      // 0xC3
    TRAP4,                      // 0xC4
    TRAP4,                      // 0xC5
    SET_b_XYd<0>,               // 0xC6
    TRAP4,                      // 0xC7
    TRAP4,                      // 0xC8
    TRAP4,                      // 0xC9
    TRAP4,                      // 0xCA
    TRAP4,                      // 0xCB
    TRAP4,                      // 0xCC
    TRAP4,                      // 0xCD
    SET_b_XYd<1>,               // 0xCE
    TRAP4,                      // 0xCF
    TRAP4,                      // 0xD0
    TRAP4,                      // 0xD1
    TRAP4,                      // 0xD2
    TRAP4,                      // 0xD3
    TRAP4,                      // 0xD4
    TRAP4,                      // 0xD5
    SET_b_XYd<2>,               // 0xD6
    TRAP4,                      // 0xD7
    TRAP4,                      // 0xD8
    TRAP4,                      // 0xD9
    TRAP4,                      // 0xDA
    TRAP4,                      // 0xDB
    TRAP4,                      // 0xDC
    TRAP4,                      // 0xDD
    SET_b_XYd<3>,               // 0xDE
    TRAP4,                      // 0xDF
    TRAP4,                      // 0xE0
    TRAP4,                      // 0xE1
    TRAP4,                      // 0xE2
    TRAP4,                      // 0xE3
    TRAP4,                      // 0xE4
    TRAP4,                      // 0xE5
    SET_b_XYd<4>,               // 0xE6
    TRAP4,                      // 0xE7
    TRAP4,                      // 0xE8
    TRAP4,                      // 0xE9
    TRAP4,                      // 0xEA
    TRAP4,                      // 0xEB
    TRAP4,                      // 0xEC
    TRAP4,                      // 0xED
    SET_b_XYd<5>,               // 0xEE
    TRAP4,                      // 0xEF
    TRAP4,                      // 0xF0
    TRAP4,                      // 0xF1
    TRAP4,                      // 0xF2
    TRAP4,                      // 0xF3
    TRAP4,                      // 0xF4
    TRAP4,                      // 0xF5
    SET_b_XYd<6>,               // 0xF6
    TRAP4,                      // 0xF7
    TRAP4,                      // 0xF8
    TRAP4,                      // 0xF9
    TRAP4,                      // 0xFA
    TRAP4,                      // 0xFB
    TRAP4,                      // 0xFC
    TRAP4,                      // 0xFD
    SET_b_XYd<7>,               // 0xFE
    TRAP4,                      // 0xFF
};
// clang-format on

}  // namespace z80
