// The CB instructions: rotates and shifts, BIT, RES and SET on registers and (HL).
#include "z80/z80_ops.h"

namespace z80 {
namespace {

using Ops = Z80Ops;
using C = Z80Cpu;

template <Shift Op, int R>
void SHIFT_r(C& c) {
  uint8_t& r = Ops::Reg<R>(c);
  r = Ops::ShiftValue<Op>(c, r);
}
template <Shift Op>
void SHIFT_HLi(C& c) {
  const uint16_t hl = c.regs.hl.w;
  Ops::Write(c, hl, Ops::ShiftValue<Op>(c, Ops::Read(c, hl)));
}
template <int B, int R>
void BIT_b_r(C& c) {
  Ops::Bit(c, Ops::Reg<R>(c), B);
}
template <int B>
void BIT_b_HLi(C& c) {
  Ops::Bit(c, Ops::Read(c, c.regs.hl.w), B);
}
template <int B, int R>
void RES_b_r(C& c) {
  Ops::Reg<R>(c) &= static_cast<uint8_t>(~(1u << B));
}
template <int B>
void RES_b_HLi(C& c) {
  const uint16_t hl = c.regs.hl.w;
  Ops::Write(c, hl, static_cast<uint8_t>(Ops::Read(c, hl) & ~(1u << B)));
}
template <int B, int R>
void SET_b_r(C& c) {
  Ops::Reg<R>(c) |= static_cast<uint8_t>(1u << B);
}
template <int B>
void SET_b_HLi(C& c) {
  const uint16_t hl = c.regs.hl.w;
  Ops::Write(c, hl, static_cast<uint8_t>(Ops::Read(c, hl) | (1u << B)));
}

}  // namespace

// clang-format off
const std::array<OpHandler, 256> kCbOps = {
    SHIFT_r<Shift::Rlc, kB>,        // 0x00
    SHIFT_r<Shift::Rlc, kC8>,       // 0x01
    SHIFT_r<Shift::Rlc, kD>,        // 0x02
    SHIFT_r<Shift::Rlc, kE>,        // 0x03
    SHIFT_r<Shift::Rlc, kH8>,       // 0x04
    SHIFT_r<Shift::Rlc, kL>,        // 0x05
    SHIFT_HLi<Shift::Rlc>,          // 0x06
    SHIFT_r<Shift::Rlc, kA>,        // 0x07
    SHIFT_r<Shift::Rrc, kB>,        // 0x08
    SHIFT_r<Shift::Rrc, kC8>,       // 0x09
    SHIFT_r<Shift::Rrc, kD>,        // 0x0A
    SHIFT_r<Shift::Rrc, kE>,        // 0x0B
    SHIFT_r<Shift::Rrc, kH8>,       // 0x0C
    SHIFT_r<Shift::Rrc, kL>,        // 0x0D
    SHIFT_HLi<Shift::Rrc>,          // 0x0E
    SHIFT_r<Shift::Rrc, kA>,        // 0x0F
    SHIFT_r<Shift::Rl, kB>,         // 0x10
    SHIFT_r<Shift::Rl, kC8>,        // 0x11
    SHIFT_r<Shift::Rl, kD>,         // 0x12
    SHIFT_r<Shift::Rl, kE>,         // 0x13
    SHIFT_r<Shift::Rl, kH8>,        // 0x14
    SHIFT_r<Shift::Rl, kL>,         // 0x15
    SHIFT_HLi<Shift::Rl>,           // 0x16
    SHIFT_r<Shift::Rl, kA>,         // 0x17
    SHIFT_r<Shift::Rr, kB>,         // 0x18
    SHIFT_r<Shift::Rr, kC8>,        // 0x19
    SHIFT_r<Shift::Rr, kD>,         // 0x1A
    SHIFT_r<Shift::Rr, kE>,         // 0x1B
    SHIFT_r<Shift::Rr, kH8>,        // 0x1C
    SHIFT_r<Shift::Rr, kL>,         // 0x1D
    SHIFT_HLi<Shift::Rr>,           // 0x1E
    SHIFT_r<Shift::Rr, kA>,         // 0x1F
    SHIFT_r<Shift::Sla, kB>,        // 0x20
    SHIFT_r<Shift::Sla, kC8>,       // 0x21
    SHIFT_r<Shift::Sla, kD>,        // 0x22
    SHIFT_r<Shift::Sla, kE>,        // 0x23
    SHIFT_r<Shift::Sla, kH8>,       // 0x24
    SHIFT_r<Shift::Sla, kL>,        // 0x25
    SHIFT_HLi<Shift::Sla>,          // 0x26
    SHIFT_r<Shift::Sla, kA>,        // 0x27
    SHIFT_r<Shift::Sra, kB>,        // 0x28
    SHIFT_r<Shift::Sra, kC8>,       // 0x29
    SHIFT_r<Shift::Sra, kD>,        // 0x2A
    SHIFT_r<Shift::Sra, kE>,        // 0x2B
    SHIFT_r<Shift::Sra, kH8>,       // 0x2C
    SHIFT_r<Shift::Sra, kL>,        // 0x2D
    SHIFT_HLi<Shift::Sra>,          // 0x2E
    SHIFT_r<Shift::Sra, kA>,        // 0x2F
    SHIFT_r<Shift::Sll, kB>,        // 0x30
    SHIFT_r<Shift::Sll, kC8>,       // 0x31
    SHIFT_r<Shift::Sll, kD>,        // 0x32
    SHIFT_r<Shift::Sll, kE>,        // 0x33
    SHIFT_r<Shift::Sll, kH8>,       // 0x34
    SHIFT_r<Shift::Sll, kL>,        // 0x35
    SHIFT_HLi<Shift::Sll>,          // 0x36
    SHIFT_r<Shift::Sll, kA>,        // 0x37
    SHIFT_r<Shift::Srl, kB>,        // 0x38
    SHIFT_r<Shift::Srl, kC8>,       // 0x39
    SHIFT_r<Shift::Srl, kD>,        // 0x3A
    SHIFT_r<Shift::Srl, kE>,        // 0x3B
    SHIFT_r<Shift::Srl, kH8>,       // 0x3C
    SHIFT_r<Shift::Srl, kL>,        // 0x3D
    SHIFT_HLi<Shift::Srl>,          // 0x3E
    SHIFT_r<Shift::Srl, kA>,        // 0x3F
    BIT_b_r<0, kB>,                 // 0x40
    BIT_b_r<0, kC8>,                // 0x41
    BIT_b_r<0, kD>,                 // 0x42
    BIT_b_r<0, kE>,                 // 0x43
    BIT_b_r<0, kH8>,                // 0x44
    BIT_b_r<0, kL>,                 // 0x45
    BIT_b_HLi<0>,                   // 0x46
    BIT_b_r<0, kA>,                 // 0x47
    BIT_b_r<1, kB>,                 // 0x48
    BIT_b_r<1, kC8>,                // 0x49
    BIT_b_r<1, kD>,                 // 0x4A
    BIT_b_r<1, kE>,                 // 0x4B
    BIT_b_r<1, kH8>,                // 0x4C
    BIT_b_r<1, kL>,                 // 0x4D
    BIT_b_HLi<1>,                   // 0x4E
    BIT_b_r<1, kA>,                 // 0x4F
    BIT_b_r<2, kB>,                 // 0x50
    BIT_b_r<2, kC8>,                // 0x51
    BIT_b_r<2, kD>,                 // 0x52
    BIT_b_r<2, kE>,                 // 0x53
    BIT_b_r<2, kH8>,                // 0x54
    BIT_b_r<2, kL>,                 // 0x55
    BIT_b_HLi<2>,                   // 0x56
    BIT_b_r<2, kA>,                 // 0x57
    BIT_b_r<3, kB>,                 // 0x58
    BIT_b_r<3, kC8>,                // 0x59
    BIT_b_r<3, kD>,                 // 0x5A
    BIT_b_r<3, kE>,                 // 0x5B
    BIT_b_r<3, kH8>,                // 0x5C
    BIT_b_r<3, kL>,                 // 0x5D
    BIT_b_HLi<3>,                   // 0x5E
    BIT_b_r<3, kA>,                 // 0x5F
    BIT_b_r<4, kB>,                 // 0x60
    BIT_b_r<4, kC8>,                // 0x61
    BIT_b_r<4, kD>,                 // 0x62
    BIT_b_r<4, kE>,                 // 0x63
    BIT_b_r<4, kH8>,                // 0x64
    BIT_b_r<4, kL>,                 // 0x65
    BIT_b_HLi<4>,                   // 0x66
    BIT_b_r<4, kA>,                 // 0x67
    BIT_b_r<5, kB>,                 // 0x68
    BIT_b_r<5, kC8>,                // 0x69
    BIT_b_r<5, kD>,                 // 0x6A
    BIT_b_r<5, kE>,                 // 0x6B
    BIT_b_r<5, kH8>,                // 0x6C
    BIT_b_r<5, kL>,                 // 0x6D
    BIT_b_HLi<5>,                   // 0x6E
    BIT_b_r<5, kA>,                 // 0x6F
    BIT_b_r<6, kB>,                 // 0x70
    BIT_b_r<6, kC8>,                // 0x71
    BIT_b_r<6, kD>,                 // 0x72
    BIT_b_r<6, kE>,                 // 0x73
    BIT_b_r<6, kH8>,                // 0x74
    BIT_b_r<6, kL>,                 // 0x75
    BIT_b_HLi<6>,                   // 0x76
    BIT_b_r<6, kA>,                 // 0x77
    BIT_b_r<7, kB>,                 // 0x78
    BIT_b_r<7, kC8>,                // 0x79
    BIT_b_r<7, kD>,                 // 0x7A
    BIT_b_r<7, kE>,                 // 0x7B
    BIT_b_r<7, kH8>,                // 0x7C
    BIT_b_r<7, kL>,                 // 0x7D
    BIT_b_HLi<7>,                   // 0x7E
    BIT_b_r<7, kA>,                 // 0x7F
    RES_b_r<0, kB>,                 // 0x80
    RES_b_r<0, kC8>,                // 0x81
    RES_b_r<0, kD>,                 // 0x82
    RES_b_r<0, kE>,                 // 0x83
    RES_b_r<0, kH8>,                // 0x84
    RES_b_r<0, kL>,                 // 0x85
    RES_b_HLi<0>,                   // 0x86
    RES_b_r<0, kA>,                 // 0x87
    RES_b_r<1, kB>,                 // 0x88
    RES_b_r<1, kC8>,                // 0x89
    RES_b_r<1, kD>,                 // 0x8A
    RES_b_r<1, kE>,                 // 0x8B
    RES_b_r<1, kH8>,                // 0x8C
    RES_b_r<1, kL>,                 // 0x8D
    RES_b_HLi<1>,                   // 0x8E
    RES_b_r<1, kA>,                 // 0x8F
    RES_b_r<2, kB>,                 // 0x90
    RES_b_r<2, kC8>,                // 0x91
    RES_b_r<2, kD>,                 // 0x92
    RES_b_r<2, kE>,                 // 0x93
    RES_b_r<2, kH8>,                // 0x94
    RES_b_r<2, kL>,                 // 0x95
    RES_b_HLi<2>,                   // 0x96
    RES_b_r<2, kA>,                 // 0x97
    RES_b_r<3, kB>,                 // 0x98
    RES_b_r<3, kC8>,                // 0x99
    RES_b_r<3, kD>,                 // 0x9A
    RES_b_r<3, kE>,                 // 0x9B
    RES_b_r<3, kH8>,                // 0x9C
    RES_b_r<3, kL>,                 // 0x9D
    RES_b_HLi<3>,                   // 0x9E
    RES_b_r<3, kA>,                 // 0x9F
    RES_b_r<4, kB>,                 // 0xA0
    RES_b_r<4, kC8>,                // 0xA1
    RES_b_r<4, kD>,                 // 0xA2
    RES_b_r<4, kE>,                 // 0xA3
    RES_b_r<4, kH8>,                // 0xA4
    RES_b_r<4, kL>,                 // 0xA5
    RES_b_HLi<4>,                   // 0xA6
    RES_b_r<4, kA>,                 // 0xA7
    RES_b_r<5, kB>,                 // 0xA8
    RES_b_r<5, kC8>,                // 0xA9
    RES_b_r<5, kD>,                 // 0xAA
    RES_b_r<5, kE>,                 // 0xAB
    RES_b_r<5, kH8>,                // 0xAC
    RES_b_r<5, kL>,                 // 0xAD
    RES_b_HLi<5>,                   // 0xAE
    RES_b_r<5, kA>,                 // 0xAF
    RES_b_r<6, kB>,                 // 0xB0
    RES_b_r<6, kC8>,                // 0xB1
    RES_b_r<6, kD>,                 // 0xB2
    RES_b_r<6, kE>,                 // 0xB3
    RES_b_r<6, kH8>,                // 0xB4
    RES_b_r<6, kL>,                 // 0xB5
    RES_b_HLi<6>,                   // 0xB6
    RES_b_r<6, kA>,                 // 0xB7
    RES_b_r<7, kB>,                 // 0xB8
    RES_b_r<7, kC8>,                // 0xB9
    RES_b_r<7, kD>,                 // 0xBA
    RES_b_r<7, kE>,                 // 0xBB
    RES_b_r<7, kH8>,                // 0xBC
    RES_b_r<7, kL>,                 // 0xBD
    RES_b_HLi<7>,                   // 0xBE
    RES_b_r<7, kA>,                 // 0xBF
    SET_b_r<0, kB>,                 // 0xC0
    SET_b_r<0, kC8>,                // 0xC1
    SET_b_r<0, kD>,                 // 0xC2
    SET_b_r<0, kE>,                 // 0xC3
    SET_b_r<0, kH8>,                // 0xC4
    SET_b_r<0, kL>,                 // 0xC5
    SET_b_HLi<0>,                   // 0xC6
    SET_b_r<0, kA>,                 // 0xC7
    SET_b_r<1, kB>,                 // 0xC8
    SET_b_r<1, kC8>,                // 0xC9
    SET_b_r<1, kD>,                 // 0xCA
    SET_b_r<1, kE>,                 // 0xCB
    SET_b_r<1, kH8>,                // 0xCC
    SET_b_r<1, kL>,                 // 0xCD
    SET_b_HLi<1>,                   // 0xCE
    SET_b_r<1, kA>,                 // 0xCF
    SET_b_r<2, kB>,                 // 0xD0
    SET_b_r<2, kC8>,                // 0xD1
    SET_b_r<2, kD>,                 // 0xD2
    SET_b_r<2, kE>,                 // 0xD3
    SET_b_r<2, kH8>,                // 0xD4
    SET_b_r<2, kL>,                 // 0xD5
    SET_b_HLi<2>,                   // 0xD6
    SET_b_r<2, kA>,                 // 0xD7
    SET_b_r<3, kB>,                 // 0xD8
    SET_b_r<3, kC8>,                // 0xD9
    SET_b_r<3, kD>,                 // 0xDA
    SET_b_r<3, kE>,                 // 0xDB
    SET_b_r<3, kH8>,                // 0xDC
    SET_b_r<3, kL>,                 // 0xDD
    SET_b_HLi<3>,                   // 0xDE
    SET_b_r<3, kA>,                 // 0xDF
    SET_b_r<4, kB>,                 // 0xE0
    SET_b_r<4, kC8>,                // 0xE1
    SET_b_r<4, kD>,                 // 0xE2
    SET_b_r<4, kE>,                 // 0xE3
    SET_b_r<4, kH8>,                // 0xE4
    SET_b_r<4, kL>,                 // 0xE5
    SET_b_HLi<4>,                   // 0xE6
    SET_b_r<4, kA>,                 // 0xE7
    SET_b_r<5, kB>,                 // 0xE8
    SET_b_r<5, kC8>,                // 0xE9
    SET_b_r<5, kD>,                 // 0xEA
    SET_b_r<5, kE>,                 // 0xEB
    SET_b_r<5, kH8>,                // 0xEC
    SET_b_r<5, kL>,                 // 0xED
    SET_b_HLi<5>,                   // 0xEE
    SET_b_r<5, kA>,                 // 0xEF
    SET_b_r<6, kB>,                 // 0xF0
    SET_b_r<6, kC8>,                // 0xF1
    SET_b_r<6, kD>,                 // 0xF2
    SET_b_r<6, kE>,                 // 0xF3
    SET_b_r<6, kH8>,                // 0xF4
    SET_b_r<6, kL>,                 // 0xF5
    SET_b_HLi<6>,                   // 0xF6
    SET_b_r<6, kA>,                 // 0xF7
    SET_b_r<7, kB>,                 // 0xF8
    SET_b_r<7, kC8>,                // 0xF9
    SET_b_r<7, kD>,                 // 0xFA
    SET_b_r<7, kE>,                 // 0xFB
    SET_b_r<7, kH8>,                // 0xFC
    SET_b_r<7, kL>,                 // 0xFD
    SET_b_HLi<7>,                   // 0xFE
    SET_b_r<7, kA>,                 // 0xFF
};
// clang-format on

}  // namespace z80
