// The unprefixed instructions and the prefix stages that lead to the other tables.
//
// The loop leaves PC on the opcode: each handler here moves it past its own instruction,
// so PC is read and written once per instruction. The prefix stages move it past their two
// bytes before the next table's handler runs, which then sees PC after its opcode.
// Every handler returns the cycles it adds to its table entry (taken branches, block
// repeats); a prefix stage returns its own table's entry plus what the next handler adds.
#include "z80/z80_ops.h"

namespace z80 {
namespace {

using Ops = Z80Ops;
using C = Z80Cpu;

void Advance(C& c, int bytes) {
  c.regs.pc = static_cast<uint16_t>(c.regs.pc + bytes);
}
// The operand byte after the opcode, with PC moved past both.
uint8_t TakeByte(C& c) {
  const uint16_t pc = c.regs.pc;
  c.regs.pc = static_cast<uint16_t>(pc + 2);
  return Ops::Read(c, static_cast<uint16_t>(pc + 1));
}
// The operand word after the opcode, with PC moved past all three bytes.
uint16_t TakeWord(C& c) {
  const uint16_t pc = c.regs.pc;
  c.regs.pc = static_cast<uint16_t>(pc + 3);
  return Ops::Read16(c, static_cast<uint16_t>(pc + 1));
}

// --- Loads ---

uint32_t NOP(C& c) {
  Advance(c, 1);
  return 0;
}
template <int D, int S>
uint32_t LD_r_r(C& c) {
  Ops::Reg<D>(c) = Ops::Reg<S>(c);
  Advance(c, 1);
  return 0;
}
template <int R>
uint32_t LD_r_n(C& c) {
  const uint8_t n = TakeByte(c);
  Ops::Reg<R>(c) = n;
  return 0;
}
template <int R>
uint32_t LD_r_HLi(C& c) {
  Ops::Reg<R>(c) = Ops::Read(c, Ops::HL(c));
  Advance(c, 1);
  return 0;
}
template <int R>
uint32_t LD_HLi_r(C& c) {
  Ops::Write(c, Ops::HL(c), Ops::Reg<R>(c));
  Advance(c, 1);
  return 0;
}
uint32_t LD_HLi_n(C& c) {
  const uint8_t n = TakeByte(c);
  Ops::Write(c, Ops::HL(c), n);
  return 0;
}
template <int P>
uint32_t LD_rr_nn(C& c) {
  const uint16_t nn = TakeWord(c);
  Ops::SetPair<P>(c, nn);
  return 0;
}
template <int P>
uint32_t LD_rri_A(C& c) {
  Ops::Write(c, Ops::Pair<P>(c), c.regs.af.b.h);
  Advance(c, 1);
  return 0;
}
template <int P>
uint32_t LD_A_rri(C& c) {
  c.regs.af.b.h = Ops::Read(c, Ops::Pair<P>(c));
  Advance(c, 1);
  return 0;
}
uint32_t LD_nni_HL(C& c) {
  const uint16_t nn = TakeWord(c);
  Ops::Write16(c, nn, Ops::HL(c));
  return 0;
}
uint32_t LD_HL_nni(C& c) {
  const uint16_t nn = TakeWord(c);
  c.regs.hl.w = Ops::Read16(c, nn);
  return 0;
}
uint32_t LD_nni_A(C& c) {
  const uint16_t nn = TakeWord(c);
  Ops::Write(c, nn, c.regs.af.b.h);
  return 0;
}
uint32_t LD_A_nni(C& c) {
  const uint16_t nn = TakeWord(c);
  c.regs.af.b.h = Ops::Read(c, nn);
  return 0;
}
uint32_t LD_SP_HL(C& c) {
  c.regs.sp = Ops::HL(c);
  Advance(c, 1);
  return 0;
}
template <int P>
uint32_t PUSH_rr(C& c) {
  Ops::Push(c, Ops::StackPair<P>(c));
  Advance(c, 1);
  return 0;
}
template <int P>
uint32_t POP_rr(C& c) {
  Ops::SetStackPair<P>(c, Ops::Pop(c));
  Advance(c, 1);
  return 0;
}

// --- Exchanges ---

uint32_t EX_AF_AF(C& c) {
  const uint16_t t = Ops::AF(c);
  c.regs.af.w = c.regs.af2;
  c.regs.af2 = t;
  Advance(c, 1);
  return 0;
}
uint32_t EXX(C& c) {
  uint16_t t = Ops::BC(c);
  c.regs.bc.w = c.regs.bc2;
  c.regs.bc2 = t;
  t = Ops::DE(c);
  c.regs.de.w = c.regs.de2;
  c.regs.de2 = t;
  t = Ops::HL(c);
  c.regs.hl.w = c.regs.hl2;
  c.regs.hl2 = t;
  Advance(c, 1);
  return 0;
}
uint32_t EX_DE_HL(C& c) {
  const uint16_t t = Ops::DE(c);
  c.regs.de.w = Ops::HL(c);
  c.regs.hl.w = t;
  Advance(c, 1);
  return 0;
}
uint32_t EX_SPi_HL(C& c) {
  const uint16_t t = Ops::Read16(c, c.regs.sp);
  Ops::Write16(c, c.regs.sp, Ops::HL(c));
  c.regs.hl.w = t;
  Advance(c, 1);
  return 0;
}

// --- 8-bit arithmetic and logic ---

template <Alu Op, int R>
uint32_t ALU_r(C& c) {
  Ops::Accumulate<Op>(c, Ops::Reg<R>(c));
  Advance(c, 1);
  return 0;
}
template <Alu Op>
uint32_t ALU_HLi(C& c) {
  Ops::Accumulate<Op>(c, Ops::Read(c, Ops::HL(c)));
  Advance(c, 1);
  return 0;
}
template <Alu Op>
uint32_t ALU_n(C& c) {
  Ops::Accumulate<Op>(c, TakeByte(c));
  return 0;
}
template <int R>
uint32_t INC_r(C& c) {
  uint8_t& r = Ops::Reg<R>(c);
  r = Ops::Inc(c, r);
  Advance(c, 1);
  return 0;
}
template <int R>
uint32_t DEC_r(C& c) {
  uint8_t& r = Ops::Reg<R>(c);
  r = Ops::Dec(c, r);
  Advance(c, 1);
  return 0;
}
uint32_t INC_HLi(C& c) {
  Ops::Write(c, Ops::HL(c), Ops::Inc(c, Ops::Read(c, Ops::HL(c))));
  Advance(c, 1);
  return 0;
}
uint32_t DEC_HLi(C& c) {
  Ops::Write(c, Ops::HL(c), Ops::Dec(c, Ops::Read(c, Ops::HL(c))));
  Advance(c, 1);
  return 0;
}

// --- Accumulator and flag operations ---

constexpr uint8_t kKeepSZP = kS | kZ | kPV | kBits53;

uint32_t RLCA(C& c) {
  const uint8_t a = c.regs.af.b.h;
  c.regs.af.b.h = static_cast<uint8_t>(a << 1 | a >> 7);
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kKeepSZP) | (a >> 7));
  Advance(c, 1);
  return 0;
}
uint32_t RRCA(C& c) {
  const uint8_t a = c.regs.af.b.h;
  c.regs.af.b.h = static_cast<uint8_t>(a >> 1 | a << 7);
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kKeepSZP) | (a & kC));
  Advance(c, 1);
  return 0;
}
uint32_t RLA(C& c) {
  const uint8_t a = c.regs.af.b.h;
  const uint8_t f = c.regs.af.b.l;
  c.regs.af.b.h = static_cast<uint8_t>(a << 1 | (f & kC));
  c.regs.af.b.l = static_cast<uint8_t>((f & kKeepSZP) | (a >> 7));
  Advance(c, 1);
  return 0;
}
uint32_t RRA(C& c) {
  const uint8_t a = c.regs.af.b.h;
  const uint8_t f = c.regs.af.b.l;
  c.regs.af.b.h = static_cast<uint8_t>(a >> 1 | (f & kC) << 7);
  c.regs.af.b.l = static_cast<uint8_t>((f & kKeepSZP) | (a & kC));
  Advance(c, 1);
  return 0;
}
uint32_t DAA(C& c) {
  const auto r = Daa(c.regs.af.b.h, c.regs.af.b.l);
  c.regs.af.w = static_cast<uint16_t>(r.value << 8 | r.flags);
  Advance(c, 1);
  return 0;
}
uint32_t CPL(C& c) {
  c.regs.af.b.h = static_cast<uint8_t>(~c.regs.af.b.h);
  c.regs.af.b.l |= kH | kN;
  Advance(c, 1);
  return 0;
}
uint32_t SCF(C& c) {
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kKeepSZP) | kC);
  Advance(c, 1);
  return 0;
}
// H takes the carry as it was before the inversion.
uint32_t CCF(C& c) {
  const uint8_t f = c.regs.af.b.l;
  c.regs.af.b.l = static_cast<uint8_t>((f & kKeepSZP) | ((f & kC) << 4) | ((f & kC) ^ kC));
  Advance(c, 1);
  return 0;
}

// --- 16-bit arithmetic ---

template <int P>
uint32_t INC_rr(C& c) {
  Ops::SetPair<P>(c, static_cast<uint16_t>(Ops::Pair<P>(c) + 1));
  Advance(c, 1);
  return 0;
}
template <int P>
uint32_t DEC_rr(C& c) {
  Ops::SetPair<P>(c, static_cast<uint16_t>(Ops::Pair<P>(c) - 1));
  Advance(c, 1);
  return 0;
}
template <int P>
uint32_t ADD_HL_rr(C& c) {
  c.regs.hl.w = Ops::Add16(c, Ops::HL(c), Ops::Pair<P>(c));
  Advance(c, 1);
  return 0;
}

// --- Jumps, calls, returns ---

uint32_t JP_nn(C& c) {
  c.regs.pc = Ops::Read16(c, static_cast<uint16_t>(c.regs.pc + 1));
  return 0;
}
template <int CC>
uint32_t JP_cc_nn(C& c) {
  const uint16_t pc = c.regs.pc;
  c.regs.pc = Ops::Condition<CC>(c) ? Ops::Read16(c, static_cast<uint16_t>(pc + 1))
                                    : static_cast<uint16_t>(pc + 3);
  return 0;
}
uint32_t JP_HLi(C& c) {
  c.regs.pc = Ops::HL(c);
  return 0;
}
uint32_t JR_e(C& c) {
  const auto e = static_cast<int8_t>(TakeByte(c));
  c.regs.pc = static_cast<uint16_t>(c.regs.pc + e);
  return 0;
}
template <int CC>
uint32_t JR_cc_e(C& c) {
  const auto e = static_cast<int8_t>(TakeByte(c));
  if (!Ops::Condition<CC>(c)) return 0;
  c.regs.pc = static_cast<uint16_t>(c.regs.pc + e);
  return 5;
}
uint32_t DJNZ_e(C& c) {
  const auto e = static_cast<int8_t>(TakeByte(c));
  if (--c.regs.bc.b.h == 0) return 0;
  c.regs.pc = static_cast<uint16_t>(c.regs.pc + e);
  return 5;
}
// Pushes the address after the three bytes and jumps.
void CallFrom(C& c, uint16_t pc) {
  Ops::Push(c, static_cast<uint16_t>(pc + 3));
  c.regs.pc = Ops::Read16(c, static_cast<uint16_t>(pc + 1));
}
uint32_t CALL_nn(C& c) {
  CallFrom(c, c.regs.pc);
  return 0;
}
template <int CC>
uint32_t CALL_cc_nn(C& c) {
  const uint16_t pc = c.regs.pc;
  if (!Ops::Condition<CC>(c)) {
    c.regs.pc = static_cast<uint16_t>(pc + 3);
    return 0;
  }
  CallFrom(c, pc);
  return 7;
}
uint32_t RET(C& c) {
  c.regs.pc = Ops::Pop(c);
  return 0;
}
template <int CC>
uint32_t RET_cc(C& c) {
  if (!Ops::Condition<CC>(c)) {
    Advance(c, 1);
    return 0;
  }
  c.regs.pc = Ops::Pop(c);
  return 6;
}
template <uint16_t Target>
uint32_t RST_p(C& c) {
  Advance(c, 1);
  Ops::Call(c, Target);
  return 0;
}

// --- Input, output, control ---

uint32_t OUT_ni_A(C& c) {
  const uint8_t port = TakeByte(c);
  Ops::Out(c, port, c.regs.af.b.h);
  return 0;
}
uint32_t IN_A_ni(C& c) {
  const uint8_t port = TakeByte(c);
  c.regs.af.b.h = Ops::In(c, port);
  return 0;
}
// PC stays on the HALT, which every following pass executes again.
uint32_t HALT(C& c) {
  c.halted = 1;
  return kHaltPass;
}
// Both flip-flops: with IFF2 left set, LD A,I after DI would report interrupts enabled.
uint32_t DI(C& c) {
  c.regs.iff1 = 0;
  c.regs.iff2 = 0;
  Advance(c, 1);
  return 0;
}
uint32_t EI(C& c) {
  c.regs.iff1 = 1;
  c.regs.iff2 = 1;
  Advance(c, 1);
  return 0;
}

// --- Prefix stages ---

uint32_t PREFIX_CB(C& c) {
  const uint8_t op = TakeByte(c);
  return kCbCycles[op] + kCbOps[op](c);
}
uint32_t PREFIX_ED(C& c) {
  const uint8_t op = TakeByte(c);
  return kEdCycles[op] + kEdOps[op](c);
}
uint32_t PREFIX_DD(C& c) {
  const uint8_t op = TakeByte(c);
  return kIndexCycles[op] + kIndexOps[op](c, c.regs.ix);
}
uint32_t PREFIX_FD(C& c) {
  const uint8_t op = TakeByte(c);
  return kIndexCycles[op] + kIndexOps[op](c, c.regs.iy);
}

}  // namespace

// clang-format off
const std::array<OpHandler, 256> kMainOps = {
    NOP,                    // 0x00
    LD_rr_nn<kBC>,          // 0x01
    LD_rri_A<kBC>,          // 0x02
    INC_rr<kBC>,            // 0x03
    INC_r<kB>,              // 0x04
    DEC_r<kB>,              // 0x05
    LD_r_n<kB>,             // 0x06
    RLCA,                   // 0x07
    EX_AF_AF,               // 0x08
    ADD_HL_rr<kBC>,         // 0x09
    LD_A_rri<kBC>,          // 0x0A
    DEC_rr<kBC>,            // 0x0B
    INC_r<kC8>,             // 0x0C
    DEC_r<kC8>,             // 0x0D
    LD_r_n<kC8>,            // 0x0E
    RRCA,                   // 0x0F
    DJNZ_e,                 // 0x10
    LD_rr_nn<kDE>,          // 0x11
    LD_rri_A<kDE>,          // 0x12
    INC_rr<kDE>,            // 0x13
    INC_r<kD>,              // 0x14
    DEC_r<kD>,              // 0x15
    LD_r_n<kD>,             // 0x16
    RLA,                    // 0x17
    JR_e,                   // 0x18
    ADD_HL_rr<kDE>,         // 0x19
    LD_A_rri<kDE>,          // 0x1A
    DEC_rr<kDE>,            // 0x1B
    INC_r<kE>,              // 0x1C
    DEC_r<kE>,              // 0x1D
    LD_r_n<kE>,             // 0x1E
    RRA,                    // 0x1F
    JR_cc_e<kNZ>,           // 0x20
    LD_rr_nn<kHL>,          // 0x21
    LD_nni_HL,              // 0x22
    INC_rr<kHL>,            // 0x23
    INC_r<kH8>,             // 0x24
    DEC_r<kH8>,             // 0x25
    LD_r_n<kH8>,            // 0x26
    DAA,                    // 0x27
    JR_cc_e<kIfZ>,          // 0x28
    ADD_HL_rr<kHL>,         // 0x29
    LD_HL_nni,              // 0x2A
    DEC_rr<kHL>,            // 0x2B
    INC_r<kL>,              // 0x2C
    DEC_r<kL>,              // 0x2D
    LD_r_n<kL>,             // 0x2E
    CPL,                    // 0x2F
    JR_cc_e<kNC>,           // 0x30
    LD_rr_nn<kSP>,          // 0x31
    LD_nni_A,               // 0x32
    INC_rr<kSP>,            // 0x33
    INC_HLi,                // 0x34
    DEC_HLi,                // 0x35
    LD_HLi_n,               // 0x36
    SCF,                    // 0x37
    JR_cc_e<kIfC>,          // 0x38
    ADD_HL_rr<kSP>,         // 0x39
    LD_A_nni,               // 0x3A
    DEC_rr<kSP>,            // 0x3B
    INC_r<kA>,              // 0x3C
    DEC_r<kA>,              // 0x3D
    LD_r_n<kA>,             // 0x3E
    CCF,                    // 0x3F
    NOP,                    // 0x40 LD B,B
    LD_r_r<kB, kC8>,        // 0x41
    LD_r_r<kB, kD>,         // 0x42
    LD_r_r<kB, kE>,         // 0x43
    LD_r_r<kB, kH8>,        // 0x44
    LD_r_r<kB, kL>,         // 0x45
    LD_r_HLi<kB>,           // 0x46
    LD_r_r<kB, kA>,         // 0x47
    LD_r_r<kC8, kB>,        // 0x48
    NOP,                    // 0x49 LD C,C
    LD_r_r<kC8, kD>,        // 0x4A
    LD_r_r<kC8, kE>,        // 0x4B
    LD_r_r<kC8, kH8>,       // 0x4C
    LD_r_r<kC8, kL>,        // 0x4D
    LD_r_HLi<kC8>,          // 0x4E
    LD_r_r<kC8, kA>,        // 0x4F
    LD_r_r<kD, kB>,         // 0x50
    LD_r_r<kD, kC8>,        // 0x51
    NOP,                    // 0x52 LD D,D
    LD_r_r<kD, kE>,         // 0x53
    LD_r_r<kD, kH8>,        // 0x54
    LD_r_r<kD, kL>,         // 0x55
    LD_r_HLi<kD>,           // 0x56
    LD_r_r<kD, kA>,         // 0x57
    LD_r_r<kE, kB>,         // 0x58
    LD_r_r<kE, kC8>,        // 0x59
    LD_r_r<kE, kD>,         // 0x5A
    NOP,                    // 0x5B LD E,E
    LD_r_r<kE, kH8>,        // 0x5C
    LD_r_r<kE, kL>,         // 0x5D
    LD_r_HLi<kE>,           // 0x5E
    LD_r_r<kE, kA>,         // 0x5F
    LD_r_r<kH8, kB>,        // 0x60
    LD_r_r<kH8, kC8>,       // 0x61
    LD_r_r<kH8, kD>,        // 0x62
    LD_r_r<kH8, kE>,        // 0x63
    NOP,                    // 0x64 LD H,H
    LD_r_r<kH8, kL>,        // 0x65
    LD_r_HLi<kH8>,          // 0x66
    LD_r_r<kH8, kA>,        // 0x67
    LD_r_r<kL, kB>,         // 0x68
    LD_r_r<kL, kC8>,        // 0x69
    LD_r_r<kL, kD>,         // 0x6A
    LD_r_r<kL, kE>,         // 0x6B
    LD_r_r<kL, kH8>,        // 0x6C
    NOP,                    // 0x6D LD L,L
    LD_r_HLi<kL>,           // 0x6E
    LD_r_r<kL, kA>,         // 0x6F
    LD_HLi_r<kB>,           // 0x70
    LD_HLi_r<kC8>,          // 0x71
    LD_HLi_r<kD>,           // 0x72
    LD_HLi_r<kE>,           // 0x73
    LD_HLi_r<kH8>,          // 0x74
    LD_HLi_r<kL>,           // 0x75
    HALT,                   // 0x76
    LD_HLi_r<kA>,           // 0x77
    LD_r_r<kA, kB>,         // 0x78
    LD_r_r<kA, kC8>,        // 0x79
    LD_r_r<kA, kD>,         // 0x7A
    LD_r_r<kA, kE>,         // 0x7B
    LD_r_r<kA, kH8>,        // 0x7C
    LD_r_r<kA, kL>,         // 0x7D
    LD_r_HLi<kA>,           // 0x7E
    NOP,                    // 0x7F LD A,A
    ALU_r<Alu::Add, kB>,    // 0x80
    ALU_r<Alu::Add, kC8>,   // 0x81
    ALU_r<Alu::Add, kD>,    // 0x82
    ALU_r<Alu::Add, kE>,    // 0x83
    ALU_r<Alu::Add, kH8>,   // 0x84
    ALU_r<Alu::Add, kL>,    // 0x85
    ALU_HLi<Alu::Add>,      // 0x86
    ALU_r<Alu::Add, kA>,    // 0x87
    ALU_r<Alu::Adc, kB>,    // 0x88
    ALU_r<Alu::Adc, kC8>,   // 0x89
    ALU_r<Alu::Adc, kD>,    // 0x8A
    ALU_r<Alu::Adc, kE>,    // 0x8B
    ALU_r<Alu::Adc, kH8>,   // 0x8C
    ALU_r<Alu::Adc, kL>,    // 0x8D
    ALU_HLi<Alu::Adc>,      // 0x8E
    ALU_r<Alu::Adc, kA>,    // 0x8F
    ALU_r<Alu::Sub, kB>,    // 0x90
    ALU_r<Alu::Sub, kC8>,   // 0x91
    ALU_r<Alu::Sub, kD>,    // 0x92
    ALU_r<Alu::Sub, kE>,    // 0x93
    ALU_r<Alu::Sub, kH8>,   // 0x94
    ALU_r<Alu::Sub, kL>,    // 0x95
    ALU_HLi<Alu::Sub>,      // 0x96
    ALU_r<Alu::Sub, kA>,    // 0x97
    ALU_r<Alu::Sbc, kB>,    // 0x98
    ALU_r<Alu::Sbc, kC8>,   // 0x99
    ALU_r<Alu::Sbc, kD>,    // 0x9A
    ALU_r<Alu::Sbc, kE>,    // 0x9B
    ALU_r<Alu::Sbc, kH8>,   // 0x9C
    ALU_r<Alu::Sbc, kL>,    // 0x9D
    ALU_HLi<Alu::Sbc>,      // 0x9E
    ALU_r<Alu::Sbc, kA>,    // 0x9F
    ALU_r<Alu::And, kB>,    // 0xA0
    ALU_r<Alu::And, kC8>,   // 0xA1
    ALU_r<Alu::And, kD>,    // 0xA2
    ALU_r<Alu::And, kE>,    // 0xA3
    ALU_r<Alu::And, kH8>,   // 0xA4
    ALU_r<Alu::And, kL>,    // 0xA5
    ALU_HLi<Alu::And>,      // 0xA6
    ALU_r<Alu::And, kA>,    // 0xA7
    ALU_r<Alu::Xor, kB>,    // 0xA8
    ALU_r<Alu::Xor, kC8>,   // 0xA9
    ALU_r<Alu::Xor, kD>,    // 0xAA
    ALU_r<Alu::Xor, kE>,    // 0xAB
    ALU_r<Alu::Xor, kH8>,   // 0xAC
    ALU_r<Alu::Xor, kL>,    // 0xAD
    ALU_HLi<Alu::Xor>,      // 0xAE
    ALU_r<Alu::Xor, kA>,    // 0xAF
    ALU_r<Alu::Or, kB>,     // 0xB0
    ALU_r<Alu::Or, kC8>,    // 0xB1
    ALU_r<Alu::Or, kD>,     // 0xB2
    ALU_r<Alu::Or, kE>,     // 0xB3
    ALU_r<Alu::Or, kH8>,    // 0xB4
    ALU_r<Alu::Or, kL>,     // 0xB5
    ALU_HLi<Alu::Or>,       // 0xB6
    ALU_r<Alu::Or, kA>,     // 0xB7
    ALU_r<Alu::Cp, kB>,     // 0xB8
    ALU_r<Alu::Cp, kC8>,    // 0xB9
    ALU_r<Alu::Cp, kD>,     // 0xBA
    ALU_r<Alu::Cp, kE>,     // 0xBB
    ALU_r<Alu::Cp, kH8>,    // 0xBC
    ALU_r<Alu::Cp, kL>,     // 0xBD
    ALU_HLi<Alu::Cp>,       // 0xBE
    ALU_r<Alu::Cp, kA>,     // 0xBF
    RET_cc<kNZ>,            // 0xC0
    POP_rr<kBC>,            // 0xC1
    JP_cc_nn<kNZ>,          // 0xC2
    JP_nn,                  // 0xC3
    CALL_cc_nn<kNZ>,        // 0xC4
    PUSH_rr<kBC>,           // 0xC5
    ALU_n<Alu::Add>,        // 0xC6
    RST_p<0x00>,            // 0xC7
    RET_cc<kIfZ>,           // 0xC8
    RET,                    // 0xC9
    JP_cc_nn<kIfZ>,         // 0xCA
    PREFIX_CB,              // 0xCB
    CALL_cc_nn<kIfZ>,       // 0xCC
    CALL_nn,                // 0xCD
    ALU_n<Alu::Adc>,        // 0xCE
    RST_p<0x08>,            // 0xCF
    RET_cc<kNC>,            // 0xD0
    POP_rr<kDE>,            // 0xD1
    JP_cc_nn<kNC>,          // 0xD2
    OUT_ni_A,               // 0xD3
    CALL_cc_nn<kNC>,        // 0xD4
    PUSH_rr<kDE>,           // 0xD5
    ALU_n<Alu::Sub>,        // 0xD6
    RST_p<0x10>,            // 0xD7
    RET_cc<kIfC>,           // 0xD8
    EXX,                    // 0xD9
    JP_cc_nn<kIfC>,         // 0xDA
    IN_A_ni,                // 0xDB
    CALL_cc_nn<kIfC>,       // 0xDC
    PREFIX_DD,              // 0xDD
    ALU_n<Alu::Sbc>,        // 0xDE
    RST_p<0x18>,            // 0xDF
    RET_cc<kPO>,            // 0xE0
    POP_rr<kHL>,            // 0xE1
    JP_cc_nn<kPO>,          // 0xE2
    EX_SPi_HL,              // 0xE3
    CALL_cc_nn<kPO>,        // 0xE4
    PUSH_rr<kHL>,           // 0xE5
    ALU_n<Alu::And>,        // 0xE6
    RST_p<0x20>,            // 0xE7
    RET_cc<kPE>,            // 0xE8
    JP_HLi,                 // 0xE9
    JP_cc_nn<kPE>,          // 0xEA
    EX_DE_HL,               // 0xEB
    CALL_cc_nn<kPE>,        // 0xEC
    PREFIX_ED,              // 0xED
    ALU_n<Alu::Xor>,        // 0xEE
    RST_p<0x28>,            // 0xEF
    RET_cc<kP>,             // 0xF0
    POP_rr<kAF>,            // 0xF1
    JP_cc_nn<kP>,           // 0xF2
    DI,                     // 0xF3
    CALL_cc_nn<kP>,         // 0xF4
    PUSH_rr<kAF>,           // 0xF5
    ALU_n<Alu::Or>,         // 0xF6
    RST_p<0x30>,            // 0xF7
    RET_cc<kM>,             // 0xF8
    LD_SP_HL,               // 0xF9
    JP_cc_nn<kM>,           // 0xFA
    EI,                     // 0xFB
    CALL_cc_nn<kM>,         // 0xFC
    PREFIX_FD,              // 0xFD
    ALU_n<Alu::Cp>,         // 0xFE
    RST_p<0x38>,            // 0xFF
};
// clang-format on

}  // namespace z80
