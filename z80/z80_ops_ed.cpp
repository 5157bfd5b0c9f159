// The ED instructions: port access through C, 16-bit arithmetic with carry, the interrupt
// controls, RRD/RLD and the block instructions. Every other byte after ED is invalid.
#include "z80/z80_ops.h"

namespace z80 {
namespace {

using Ops = Z80Ops;
using C = Z80Cpu;

uint32_t TRAP(C& c) {
  Ops::Trap(c, 2);
  return kReloadLoopState;
}

// --- Ports through C (8 bits; B is not part of the port number) ---

template <int R>
uint32_t IN_r_Ci(C& c) {
  const uint8_t v = Ops::In(c, c.regs.bc.b.l);
  Ops::Reg<R>(c) = v;
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kC) | kSZP[v]);
  return 0;
}
template <int R>
uint32_t OUT_Ci_r(C& c) {
  Ops::Out(c, c.regs.bc.b.l, Ops::Reg<R>(c));
  return 0;
}

// --- 16-bit ---

template <int P>
uint32_t SBC_HL_rr(C& c) {
  const auto r = Sbc16(Ops::HL(c), Ops::Pair<P>(c), c.regs.af.b.l & kC);
  c.regs.hl.w = r.value;
  c.regs.af.b.l = r.flags;
  return 0;
}
template <int P>
uint32_t ADC_HL_rr(C& c) {
  const auto r = Adc16(Ops::HL(c), Ops::Pair<P>(c), c.regs.af.b.l & kC);
  c.regs.hl.w = r.value;
  c.regs.af.b.l = r.flags;
  return 0;
}
template <int P>
uint32_t LD_nni_rr(C& c) {
  Ops::Write16(c, Ops::Fetch16(c), Ops::Pair<P>(c));
  return 0;
}
template <int P>
uint32_t LD_rr_nni(C& c) {
  Ops::SetPair<P>(c, Ops::Read16(c, Ops::Fetch16(c)));
  return 0;
}

// --- Accumulator ---

uint32_t NEG(C& c) {
  const auto r = Sub8(0, c.regs.af.b.h, 0);
  c.regs.af.b.h = r.value;
  c.regs.af.b.l = r.flags;
  return 0;
}
uint32_t RRD(C& c) {
  const uint16_t hl = Ops::HL(c);
  const uint8_t v = Ops::Read(c, hl);
  const uint8_t a = c.regs.af.b.h;
  Ops::Write(c, hl, static_cast<uint8_t>(a << 4 | v >> 4));
  c.regs.af.b.h = static_cast<uint8_t>((a & 0xF0) | (v & 0x0F));
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kC) | kSZP[c.regs.af.b.h]);
  return 0;
}
uint32_t RLD(C& c) {
  const uint16_t hl = Ops::HL(c);
  const uint8_t v = Ops::Read(c, hl);
  const uint8_t a = c.regs.af.b.h;
  Ops::Write(c, hl, static_cast<uint8_t>(v << 4 | (a & 0x0F)));
  c.regs.af.b.h = static_cast<uint8_t>((a & 0xF0) | v >> 4);
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kC) | kSZP[c.regs.af.b.h]);
  return 0;
}

// --- Interrupt state and the I and R registers ---

uint32_t RETN(C& c) {
  c.regs.pc = Ops::Pop(c);
  c.regs.iff1 = c.regs.iff2;
  return 0;
}
uint32_t RETI(C& c) {
  c.regs.pc = Ops::Pop(c);
  return 0;
}
template <int Mode>
uint32_t IM_n(C& c) {
  c.regs.im = Mode;
  return 0;
}
uint32_t LD_I_A(C& c) {
  c.regs.i = c.regs.af.b.h;
  return 0;
}
uint32_t LD_R_A(C& c) {
  c.regs.r = c.regs.af.b.h;
  return kReloadLoopState;
}
// P/V shows IFF2, the copy that survives an NMI, so a handler can tell whether to re-enable.
void LoadFromSpecial(C& c, uint8_t v) {
  c.regs.af.b.h = v;
  c.regs.af.b.l =
      static_cast<uint8_t>((c.regs.af.b.l & kC) | kSZ[v] | (c.regs.iff2 != 0 ? kPV : 0));
}
uint32_t LD_A_I(C& c) {
  LoadFromSpecial(c, c.regs.i);
  return 0;
}
uint32_t LD_A_R(C& c) {
  LoadFromSpecial(c, c.regs.r);
  return 0;
}

// --- Block instructions. The repeating forms run every iteration in this one step. ---

constexpr uint8_t kKeepSZC = kS | kZ | kC | kBits53;

template <int Step>
void LoadStep(C& c) {
  Ops::Write(c, Ops::DE(c), Ops::Read(c, Ops::HL(c)));
  c.regs.hl.w = static_cast<uint16_t>(Ops::HL(c) + Step);
  c.regs.de.w = static_cast<uint16_t>(Ops::DE(c) + Step);
}
template <int Step>
void LoadOne(C& c) {
  LoadStep<Step>(c);
  c.regs.bc.w = static_cast<uint16_t>(Ops::BC(c) - 1);
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kKeepSZC) | (Ops::BC(c) != 0 ? kPV : 0));
}
// BC = 0 means 65,536 bytes. Returns the 5 cycles per byte.
template <int Step>
uint32_t LoadRepeat(C& c) {
  const uint32_t count = Ops::BC(c) != 0 ? Ops::BC(c) : 0x10000u;
  for (uint32_t i = 0; i < count; ++i) LoadStep<Step>(c);
  c.regs.bc.w = 0;
  c.regs.af.b.l &= kKeepSZC;
  return 5 * count;
}
// Returns whether A matched the byte.
template <int Step>
bool CompareOne(C& c) {
  const uint8_t a = c.regs.af.b.h;
  const uint8_t v = Ops::Read(c, Ops::HL(c));
  const auto r = static_cast<uint8_t>(a - v);
  c.regs.hl.w = static_cast<uint16_t>(Ops::HL(c) + Step);
  c.regs.bc.w = static_cast<uint16_t>(Ops::BC(c) - 1);
  c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & kC) | kSZ[r] | ((a ^ v ^ r) & kH) |
                                       (Ops::BC(c) != 0 ? kPV : 0) | kN);
  return r == 0;
}
// Returns 5 cycles for each byte compared.
template <int Step>
uint32_t CompareRepeat(C& c) {
  uint32_t compared = 0;
  bool match = false;
  do {
    match = CompareOne<Step>(c);
    ++compared;
  } while (!match && Ops::BC(c) != 0);
  return 5 * compared;
}
template <int Step>
void InStep(C& c) {
  Ops::Write(c, Ops::HL(c), Ops::In(c, c.regs.bc.b.l));
  c.regs.hl.w = static_cast<uint16_t>(Ops::HL(c) + Step);
  --c.regs.bc.b.h;
}
template <int Step>
void OutStep(C& c) {
  const uint8_t v = Ops::Read(c, Ops::HL(c));
  --c.regs.bc.b.h;
  Ops::Out(c, c.regs.bc.b.l, v);
  c.regs.hl.w = static_cast<uint16_t>(Ops::HL(c) + Step);
}
void SetBlockIoFlags(C& c) {
  c.regs.af.b.l = static_cast<uint8_t>(kN | (c.regs.bc.b.h == 0 ? kZ : 0));
}
// B = 0 means 256 bytes. Returns the 5 cycles per byte.
template <void (*StepFn)(C&)>
uint32_t IoRepeat(C& c) {
  const uint32_t count = c.regs.bc.b.h != 0 ? c.regs.bc.b.h : 0x100u;
  for (uint32_t i = 0; i < count; ++i) StepFn(c);
  c.regs.af.b.l = kZ | kN;
  return 5 * count;
}

uint32_t LDI(C& c) {
  LoadOne<1>(c);
  return 0;
}
uint32_t LDD(C& c) {
  LoadOne<-1>(c);
  return 0;
}
uint32_t LDIR(C& c) {
  return LoadRepeat<1>(c);
}
uint32_t LDDR(C& c) {
  return LoadRepeat<-1>(c);
}
uint32_t CPI(C& c) {
  CompareOne<1>(c);
  return 0;
}
uint32_t CPD(C& c) {
  CompareOne<-1>(c);
  return 0;
}
uint32_t CPIR(C& c) {
  return CompareRepeat<1>(c);
}
uint32_t CPDR(C& c) {
  return CompareRepeat<-1>(c);
}
uint32_t INI(C& c) {
  InStep<1>(c);
  SetBlockIoFlags(c);
  return 0;
}
uint32_t IND(C& c) {
  InStep<-1>(c);
  SetBlockIoFlags(c);
  return 0;
}
uint32_t INIR(C& c) {
  return IoRepeat<InStep<1>>(c);
}
uint32_t INDR(C& c) {
  return IoRepeat<InStep<-1>>(c);
}
uint32_t OUTI(C& c) {
  OutStep<1>(c);
  SetBlockIoFlags(c);
  return 0;
}
uint32_t OUTD(C& c) {
  OutStep<-1>(c);
  SetBlockIoFlags(c);
  return 0;
}
uint32_t OTIR(C& c) {
  return IoRepeat<OutStep<1>>(c);
}
uint32_t OTDR(C& c) {
  return IoRepeat<OutStep<-1>>(c);
}

}  // namespace

// clang-format off
const std::array<OpHandler, 256> kEdOps = {
    TRAP,                   // 0x00
    TRAP,                   // 0x01
    TRAP,                   // 0x02
    TRAP,                   // 0x03
    TRAP,                   // 0x04
    TRAP,                   // 0x05
    TRAP,                   // 0x06
    TRAP,                   // 0x07
    TRAP,                   // 0x08
    TRAP,                   // 0x09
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
    TRAP,                   // 0x19
    TRAP,                   // 0x1A
    TRAP,                   // 0x1B
    TRAP,                   // 0x1C
    TRAP,                   // 0x1D
    TRAP,                   // 0x1E
    TRAP,                   // 0x1F
    TRAP,                   // 0x20
    TRAP,                   // 0x21
    TRAP,                   // 0x22
    TRAP,                   // 0x23
    TRAP,                   // 0x24
    TRAP,                   // 0x25
    TRAP,                   // 0x26
    TRAP,                   // 0x27
    TRAP,                   // 0x28
    TRAP,                   // 0x29
    TRAP,                   // 0x2A
    TRAP,                   // 0x2B
    TRAP,                   // 0x2C
    TRAP,                   // 0x2D
    TRAP,                   // 0x2E
    TRAP,                   // 0x2F
    TRAP,                   // 0x30
    TRAP,                   // 0x31
    TRAP,                   // 0x32
    TRAP,                   // 0x33
    TRAP,                   // 0x34
    TRAP,                   // 0x35
    TRAP,                   // 0x36
    TRAP,                   // 0x37
    TRAP,                   // 0x38
    TRAP,                   // 0x39
    TRAP,                   // 0x3A
    TRAP,                   // 0x3B
    TRAP,                   // 0x3C
    TRAP,                   // 0x3D
    TRAP,                   // 0x3E
    TRAP,                   // 0x3F
    IN_r_Ci<kB>,            // 0x40
    OUT_Ci_r<kB>,           // 0x41
    SBC_HL_rr<kBC>,         // 0x42
    LD_nni_rr<kBC>,         // 0x43
    NEG,                    // 0x44
    RETN,                   // 0x45
    IM_n<0>,                // 0x46
    LD_I_A,                 // 0x47
    IN_r_Ci<kC8>,           // 0x48
    OUT_Ci_r<kC8>,          // 0x49
    ADC_HL_rr<kBC>,         // 0x4A
    LD_rr_nni<kBC>,         // 0x4B
    TRAP,                   // 0x4C
    RETI,                   // 0x4D
    TRAP,                   // 0x4E
    LD_R_A,                 // 0x4F
    IN_r_Ci<kD>,            // 0x50
    OUT_Ci_r<kD>,           // 0x51
    SBC_HL_rr<kDE>,         // 0x52
    LD_nni_rr<kDE>,         // 0x53
    TRAP,                   // 0x54
    TRAP,                   // 0x55
    IM_n<1>,                // 0x56
    LD_A_I,                 // 0x57
    IN_r_Ci<kE>,            // 0x58
    OUT_Ci_r<kE>,           // 0x59
    ADC_HL_rr<kDE>,         // 0x5A
    LD_rr_nni<kDE>,         // 0x5B
    TRAP,                   // 0x5C
    TRAP,                   // 0x5D
    IM_n<2>,                // 0x5E
    LD_A_R,                 // 0x5F
    IN_r_Ci<kH8>,           // 0x60
    OUT_Ci_r<kH8>,          // 0x61
    SBC_HL_rr<kHL>,         // 0x62
    LD_nni_rr<kHL>,         // 0x63
    TRAP,                   // 0x64
    TRAP,                   // 0x65
    TRAP,                   // 0x66
    RRD,                    // 0x67
    IN_r_Ci<kL>,            // 0x68
    OUT_Ci_r<kL>,           // 0x69
    ADC_HL_rr<kHL>,         // 0x6A
    LD_rr_nni<kHL>,         // 0x6B
    TRAP,                   // 0x6C
    TRAP,                   // 0x6D
    TRAP,                   // 0x6E
    RLD,                    // 0x6F
    TRAP,                   // 0x70
    TRAP,                   // 0x71
    SBC_HL_rr<kSP>,         // 0x72
    LD_nni_rr<kSP>,         // 0x73
    TRAP,                   // 0x74
    TRAP,                   // 0x75
    TRAP,                   // 0x76
    TRAP,                   // 0x77
    IN_r_Ci<kA>,            // 0x78
    OUT_Ci_r<kA>,           // 0x79
    ADC_HL_rr<kSP>,         // 0x7A
    LD_rr_nni<kSP>,         // 0x7B
    TRAP,                   // 0x7C
    TRAP,                   // 0x7D
    TRAP,                   // 0x7E
    TRAP,                   // 0x7F
    TRAP,                   // 0x80
    TRAP,                   // 0x81
    TRAP,                   // 0x82
    TRAP,                   // 0x83
    TRAP,                   // 0x84
    TRAP,                   // 0x85
    TRAP,                   // 0x86
    TRAP,                   // 0x87
    TRAP,                   // 0x88
    TRAP,                   // 0x89
    TRAP,                   // 0x8A
    TRAP,                   // 0x8B
    TRAP,                   // 0x8C
    TRAP,                   // 0x8D
    TRAP,                   // 0x8E
    TRAP,                   // 0x8F
    TRAP,                   // 0x90
    TRAP,                   // 0x91
    TRAP,                   // 0x92
    TRAP,                   // 0x93
    TRAP,                   // 0x94
    TRAP,                   // 0x95
    TRAP,                   // 0x96
    TRAP,                   // 0x97
    TRAP,                   // 0x98
    TRAP,                   // 0x99
    TRAP,                   // 0x9A
    TRAP,                   // 0x9B
    TRAP,                   // 0x9C
    TRAP,                   // 0x9D
    TRAP,                   // 0x9E
    TRAP,                   // 0x9F
    LDI,                    // 0xA0
    CPI,                    // 0xA1
    INI,                    // 0xA2
    OUTI,                   // 0xA3
    TRAP,                   // 0xA4
    TRAP,                   // 0xA5
    TRAP,                   // 0xA6
    TRAP,                   // 0xA7
    LDD,                    // 0xA8
    CPD,                    // 0xA9
    IND,                    // 0xAA
    OUTD,                   // 0xAB
    TRAP,                   // 0xAC
    TRAP,                   // 0xAD
    TRAP,                   // 0xAE
    TRAP,                   // 0xAF
    LDIR,                   // 0xB0
    CPIR,                   // 0xB1
    INIR,                   // 0xB2
    OTIR,                   // 0xB3
    TRAP,                   // 0xB4
    TRAP,                   // 0xB5
    TRAP,                   // 0xB6
    TRAP,                   // 0xB7
    LDDR,                   // 0xB8
    CPDR,                   // 0xB9
    INDR,                   // 0xBA
    OTDR,                   // 0xBB
    TRAP,                   // 0xBC
    TRAP,                   // 0xBD
    TRAP,                   // 0xBE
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
    TRAP,                   // 0xCB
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
    TRAP,                   // 0xE1
    TRAP,                   // 0xE2
    TRAP,                   // 0xE3
    TRAP,                   // 0xE4
    TRAP,                   // 0xE5
    TRAP,                   // 0xE6
    TRAP,                   // 0xE7
    TRAP,                   // 0xE8
    TRAP,                   // 0xE9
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
    TRAP,                   // 0xF9
    TRAP,                   // 0xFA
    TRAP,                   // 0xFB
    TRAP,                   // 0xFC
    TRAP,                   // 0xFD
    TRAP,                   // 0xFE
    TRAP,                   // 0xFF
};
// clang-format on

}  // namespace z80
