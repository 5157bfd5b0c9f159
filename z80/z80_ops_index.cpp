// The DD and FD instructions: one table serves both, each handler getting IX or IY. Only the
// documented forms that replace HL or (HL) exist; every other byte after the prefix is an
// invalid sequence. The DD CB / FD CB stage lives in z80_ops_index_cb.cpp.
#include "z80/z80_ops.h"

namespace z80 {
namespace {

using Ops = Z80Ops;
using C = Z80Cpu;

uint32_t TRAP(C& c, uint16_t&) {
  Ops::Trap(c, 2);
  return kReloadLoopState;
}

// The byte address of an (X+d) operand; d is the next instruction byte.
uint16_t FetchDisplaced(C& c, uint16_t xy) {
  return Ops::Displaced(xy, Ops::Fetch(c));
}

// Pair 2 is the index register itself: ADD IX,IX.
template <int P>
uint32_t ADD_XY_rr(C& c, uint16_t& xy) {
  const uint16_t rr = P == kHL ? xy : Ops::Pair<P>(c);
  xy = Ops::Add16(c, xy, rr);
  return 0;
}
uint32_t LD_XY_nn(C& c, uint16_t& xy) {
  xy = Ops::Fetch16(c);
  return 0;
}
uint32_t LD_nni_XY(C& c, uint16_t& xy) {
  Ops::Write16(c, Ops::Fetch16(c), xy);
  return 0;
}
uint32_t LD_XY_nni(C& c, uint16_t& xy) {
  xy = Ops::Read16(c, Ops::Fetch16(c));
  return 0;
}
uint32_t INC_XY(C&, uint16_t& xy) {
  ++xy;
  return 0;
}
uint32_t DEC_XY(C&, uint16_t& xy) {
  --xy;
  return 0;
}
uint32_t INC_XYd(C& c, uint16_t& xy) {
  const uint16_t address = FetchDisplaced(c, xy);
  Ops::Write(c, address, Ops::Inc(c, Ops::Read(c, address)));
  return 0;
}
uint32_t DEC_XYd(C& c, uint16_t& xy) {
  const uint16_t address = FetchDisplaced(c, xy);
  Ops::Write(c, address, Ops::Dec(c, Ops::Read(c, address)));
  return 0;
}
uint32_t LD_XYd_n(C& c, uint16_t& xy) {
  const uint16_t address = FetchDisplaced(c, xy);
  Ops::Write(c, address, Ops::Fetch(c));
  return 0;
}
// H and L here are the real H and L.
template <int R>
uint32_t LD_r_XYd(C& c, uint16_t& xy) {
  Ops::Reg<R>(c) = Ops::Read(c, FetchDisplaced(c, xy));
  return 0;
}
template <int R>
uint32_t LD_XYd_r(C& c, uint16_t& xy) {
  Ops::Write(c, FetchDisplaced(c, xy), Ops::Reg<R>(c));
  return 0;
}
template <Alu Op>
uint32_t ALU_XYd(C& c, uint16_t& xy) {
  Ops::Accumulate<Op>(c, Ops::Read(c, FetchDisplaced(c, xy)));
  return 0;
}
uint32_t POP_XY(C& c, uint16_t& xy) {
  xy = Ops::Pop(c);
  return 0;
}
uint32_t PUSH_XY(C& c, uint16_t& xy) {
  Ops::Push(c, xy);
  return 0;
}
uint32_t EX_SPi_XY(C& c, uint16_t& xy) {
  const uint16_t t = Ops::Read16(c, c.regs.sp);
  Ops::Write16(c, c.regs.sp, xy);
  xy = t;
  return 0;
}
uint32_t JP_XYi(C& c, uint16_t& xy) {
  c.regs.pc = xy;
  return 0;
}
uint32_t LD_SP_XY(C& c, uint16_t& xy) {
  c.regs.sp = xy;
  return 0;
}
// DD CB d op: the displacement comes before the operation byte.
uint32_t PREFIX_XYCB(C& c, uint16_t& xy) {
  const uint8_t d = Ops::Fetch(c);
  const uint8_t op = Ops::Fetch(c);
  return kIndexCbCycles[op] + kIndexCbOps[op](c, xy, d);
}

}  // namespace

// clang-format off
const std::array<IndexHandler, 256> kIndexOps = {
    TRAP,                   // 0x00
    TRAP,                   // 0x01
    TRAP,                   // 0x02
    TRAP,                   // 0x03
    TRAP,                   // 0x04
    TRAP,                   // 0x05
    TRAP,                   // 0x06
    TRAP,                   // 0x07
    TRAP,                   // 0x08
    ADD_XY_rr<kBC>,         // 0x09
    TRAP,                   // 0x0A
    TRAP,                   // 0x0B
    TRAP,                   // 0x0C
    TRAP,                   // 0x0D
    TRAP,                   // 0x0E
    TRAP,                   // 0x0F
    TRAP,                   // 0x10
    TRAP,                   // 0x11
    TRAP,                   // 0x12
    TRAP,                   // 0x13
    TRAP,                   // 0x14
    TRAP,                   // 0x15
    TRAP,                   // 0x16
    TRAP,                   // 0x17
    TRAP,                   // 0x18
    ADD_XY_rr<kDE>,         // 0x19
    TRAP,                   // 0x1A
    TRAP,                   // 0x1B
    TRAP,                   // 0x1C
    TRAP,                   // 0x1D
    TRAP,                   // 0x1E
    TRAP,                   // 0x1F
    TRAP,                   // 0x20
    LD_XY_nn,               // 0x21
    LD_nni_XY,              // 0x22
    INC_XY,                 // 0x23
    TRAP,                   // 0x24
    TRAP,                   // 0x25
    TRAP,                   // 0x26
    TRAP,                   // 0x27
    TRAP,                   // 0x28
    ADD_XY_rr<kHL>,         // 0x29
    LD_XY_nni,              // 0x2A
    DEC_XY,                 // 0x2B
    TRAP,                   // 0x2C
    TRAP,                   // 0x2D
    TRAP,                   // 0x2E
    TRAP,                   // 0x2F
    TRAP,                   // 0x30
    TRAP,                   // 0x31
    TRAP,                   // 0x32
    TRAP,                   // 0x33
    INC_XYd,                // 0x34
    DEC_XYd,                // 0x35
    LD_XYd_n,               // 0x36
    TRAP,                   // 0x37
    TRAP,                   // 0x38
    ADD_XY_rr<kSP>,         // 0x39
    TRAP,                   // 0x3A
    TRAP,                   // 0x3B
    TRAP,                   // 0x3C
    TRAP,                   // 0x3D
    TRAP,                   // 0x3E
    TRAP,                   // 0x3F
    TRAP,                   // 0x40
    TRAP,                   // 0x41
    TRAP,                   // 0x42
    TRAP,                   // 0x43
    TRAP,                   // 0x44
    TRAP,                   // 0x45
    LD_r_XYd<kB>,           // 0x46
    TRAP,                   // 0x47
    TRAP,                   // 0x48
    TRAP,                   // 0x49
    TRAP,                   // 0x4A
    TRAP,                   // 0x4B
    TRAP,                   // 0x4C
    TRAP,                   // 0x4D
    LD_r_XYd<kC8>,          // 0x4E
    TRAP,                   // 0x4F
    TRAP,                   // 0x50
    TRAP,                   // 0x51
    TRAP,                   // 0x52
    TRAP,                   // 0x53
    TRAP,                   // 0x54
    TRAP,                   // 0x55
    LD_r_XYd<kD>,           // 0x56
    TRAP,                   // 0x57
    TRAP,                   // 0x58
    TRAP,                   // 0x59
    TRAP,                   // 0x5A
    TRAP,                   // 0x5B
    TRAP,                   // 0x5C
    TRAP,                   // 0x5D
    LD_r_XYd<kE>,           // 0x5E
    TRAP,                   // 0x5F
    TRAP,                   // 0x60
    TRAP,                   // 0x61
    TRAP,                   // 0x62
    TRAP,                   // 0x63
    TRAP,                   // 0x64
    TRAP,                   // 0x65
    LD_r_XYd<kH8>,          // 0x66
    TRAP,                   // 0x67
    TRAP,                   // 0x68
    TRAP,                   // 0x69
    TRAP,                   // 0x6A
    TRAP,                   // 0x6B
    TRAP,                   // 0x6C
    TRAP,                   // 0x6D
    LD_r_XYd<kL>,           // 0x6E
    TRAP,                   // 0x6F
    LD_XYd_r<kB>,           // 0x70
    LD_XYd_r<kC8>,          // 0x71
    LD_XYd_r<kD>,           // 0x72
    LD_XYd_r<kE>,           // 0x73
    LD_XYd_r<kH8>,          // 0x74
    LD_XYd_r<kL>,           // 0x75
    TRAP,                   // 0x76
    LD_XYd_r<kA>,           // 0x77
    TRAP,                   // 0x78
    TRAP,                   // 0x79
    TRAP,                   // 0x7A
    TRAP,                   // 0x7B
    TRAP,                   // 0x7C
    TRAP,                   // 0x7D
    LD_r_XYd<kA>,           // 0x7E
    TRAP,                   // 0x7F
    TRAP,                   // 0x80
    TRAP,                   // 0x81
    TRAP,                   // 0x82
    TRAP,                   // 0x83
    TRAP,                   // 0x84
    TRAP,                   // 0x85
    ALU_XYd<Alu::Add>,      // 0x86
    TRAP,                   // 0x87
    TRAP,                   // 0x88
    TRAP,                   // 0x89
    TRAP,                   // 0x8A
    TRAP,                   // 0x8B
    TRAP,                   // 0x8C
    TRAP,                   // 0x8D
    ALU_XYd<Alu::Adc>,      // 0x8E
    TRAP,                   // 0x8F
    TRAP,                   // 0x90
    TRAP,                   // 0x91
    TRAP,                   // 0x92
    TRAP,                   // 0x93
    TRAP,                   // 0x94
    TRAP,                   // 0x95
    ALU_XYd<Alu::Sub>,      // 0x96
    TRAP,                   // 0x97
    TRAP,                   // 0x98
    TRAP,                   // 0x99
    TRAP,                   // 0x9A
    TRAP,                   // 0x9B
    TRAP,                   // 0x9C
    TRAP,                   // 0x9D
    ALU_XYd<Alu::Sbc>,      // 0x9E
    TRAP,                   // 0x9F
    TRAP,                   // 0xA0
    TRAP,                   // 0xA1
    TRAP,                   // 0xA2
    TRAP,                   // 0xA3
    TRAP,                   // 0xA4
    TRAP,                   // 0xA5
    ALU_XYd<Alu::And>,      // 0xA6
    TRAP,                   // 0xA7
    TRAP,                   // 0xA8
    TRAP,                   // 0xA9
    TRAP,                   // 0xAA
    TRAP,                   // 0xAB
    TRAP,                   // 0xAC
    TRAP,                   // 0xAD
    ALU_XYd<Alu::Xor>,      // 0xAE
    TRAP,                   // 0xAF
    TRAP,                   // 0xB0
    TRAP,                   // 0xB1
    TRAP,                   // 0xB2
    TRAP,                   // 0xB3
    TRAP,                   // 0xB4
    TRAP,                   // 0xB5
    ALU_XYd<Alu::Or>,       // 0xB6
    TRAP,                   // 0xB7
    TRAP,                   // 0xB8
    TRAP,                   // 0xB9
    TRAP,                   // 0xBA
    TRAP,                   // 0xBB
    TRAP,                   // 0xBC
    TRAP,                   // 0xBD
    ALU_XYd<Alu::Cp>,       // 0xBE
    TRAP,                   // 0xBF
    TRAP,                   // 0xC0
    TRAP,                   // 0xC1
    TRAP,                   // 0xC2
    TRAP,                   // 0xC3
    TRAP,                   // 0xC4
    TRAP,                   // 0xC5
    TRAP,                   // 0xC6
    TRAP,                   // 0xC7
    TRAP,                   // 0xC8
    TRAP,                   // 0xC9
    TRAP,                   // 0xCA
    PREFIX_XYCB,            // 0xCB
    TRAP,                   // 0xCC
    TRAP,                   // 0xCD
    TRAP,                   // 0xCE
    TRAP,                   // 0xCF
    TRAP,                   // 0xD0
    TRAP,                   // 0xD1
    TRAP,                   // 0xD2
    TRAP,                   // 0xD3
    TRAP,                   // 0xD4
    TRAP,                   // 0xD5
    TRAP,                   // 0xD6
    TRAP,                   // 0xD7
    TRAP,                   // 0xD8
    TRAP,                   // 0xD9
    TRAP,                   // 0xDA
    TRAP,                   // 0xDB
    TRAP,                   // 0xDC
    TRAP,                   // 0xDD
    TRAP,                   // 0xDE
    TRAP,                   // 0xDF
    TRAP,                   // 0xE0
    POP_XY,                 // 0xE1
    TRAP,                   // 0xE2
    EX_SPi_XY,              // 0xE3
    TRAP,                   // 0xE4
    PUSH_XY,                // 0xE5
    TRAP,                   // 0xE6
    TRAP,                   // 0xE7
    TRAP,                   // 0xE8
    JP_XYi,                 // 0xE9
    TRAP,                   // 0xEA
    TRAP,                   // 0xEB
    TRAP,                   // 0xEC
    TRAP,                   // 0xED
    TRAP,                   // 0xEE
    TRAP,                   // 0xEF
    TRAP,                   // 0xF0
    TRAP,                   // 0xF1
    TRAP,                   // 0xF2
    TRAP,                   // 0xF3
    TRAP,                   // 0xF4
    TRAP,                   // 0xF5
    TRAP,                   // 0xF6
    TRAP,                   // 0xF7
    TRAP,                   // 0xF8
    LD_SP_XY,               // 0xF9
    TRAP,                   // 0xFA
    TRAP,                   // 0xFB
    TRAP,                   // 0xFC
    TRAP,                   // 0xFD
    TRAP,                   // 0xFE
    TRAP,                   // 0xFF
};
// clang-format on

}  // namespace z80
