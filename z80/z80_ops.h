// Internal to the CPU: the dispatch tables and the helpers every instruction group uses.
#pragma once

#include <array>
#include <cstdint>

#include "z80/z80_cpu.h"
#include "z80/z80_flags.h"
#include "z80/z80_tables.h"

namespace z80 {

// A handler returns the cycles it adds to its table entry while it runs (taken branches,
// repeated block instructions); most return 0. Two flags above the cycles tell the loop
// more about the pass.
using OpHandler = uint32_t (*)(Z80Cpu&);
using IndexHandler = uint32_t (*)(Z80Cpu&, uint16_t& xy);
using IndexCbHandler = uint32_t (*)(Z80Cpu&, uint16_t& xy, uint8_t d);

// The handler changed R (LD R,A) or ran outside code (the trap callback, which may do
// anything to the CPU): the loop takes its copies of the cycle counter and R back from the
// fields.
inline constexpr uint32_t kReloadLoopState = 1u << 31;
// HALT: the loop may count a batch of the passes that follow at once.
inline constexpr uint32_t kHaltPass = 1u << 30;
// The cycle part of a handler's result.
inline constexpr uint32_t kAddedCycles = kHaltPass - 1;

extern const std::array<OpHandler, 256> kMainOps;
extern const std::array<OpHandler, 256> kCbOps;
extern const std::array<OpHandler, 256> kEdOps;
extern const std::array<IndexHandler, 256> kIndexOps;
extern const std::array<IndexCbHandler, 256> kIndexCbOps;

// Operand field numbering of the opcode map: 0-7 = B, C, D, E, H, L, (HL), A.
inline constexpr int kB = 0;
inline constexpr int kC8 = 1;
inline constexpr int kD = 2;
inline constexpr int kE = 3;
inline constexpr int kH8 = 4;
inline constexpr int kL = 5;
inline constexpr int kA = 7;
// Pair field: 0-3 = BC, DE, HL, SP (AF in place of SP for PUSH and POP).
inline constexpr int kBC = 0;
inline constexpr int kDE = 1;
inline constexpr int kHL = 2;
inline constexpr int kSP = 3;
inline constexpr int kAF = 3;
// Condition field: NZ, Z, NC, C, PO, PE, P, M.
inline constexpr int kNZ = 0;
inline constexpr int kIfZ = 1;
inline constexpr int kNC = 2;
inline constexpr int kIfC = 3;
inline constexpr int kPO = 4;
inline constexpr int kPE = 5;
inline constexpr int kP = 6;
inline constexpr int kM = 7;

// The eight accumulator operations, in opcode order (bits 3-5 of 0x80-0xBF).
enum class Alu { Add, Adc, Sub, Sbc, And, Xor, Or, Cp };

}  // namespace z80

// Friend of Z80Cpu: the only way into its memory, ports and trap callback.
struct Z80Ops {
  static uint8_t Read(Z80Cpu& c, uint16_t address) {
    const uint8_t* const page = c.readPages[address >> Z80Cpu::kPageShift];
    if (page != nullptr) [[likely]] {
      return page[address & (Z80Cpu::kPageSize - 1)];
    }
    return c.memoryHandler != nullptr ? c.memoryHandler->ReadMemory(address) : uint8_t{0xFF};
  }
  static void Write(Z80Cpu& c, uint16_t address, uint8_t value) {
    uint8_t* const page = c.writePages[address >> Z80Cpu::kPageShift];
    if (page != nullptr) [[likely]] {
      page[address & (Z80Cpu::kPageSize - 1)] = value;
    } else if (c.memoryHandler != nullptr) {
      c.memoryHandler->WriteMemory(address, value);
    }
  }
  static uint16_t Read16(Z80Cpu& c, uint16_t address) {
    return static_cast<uint16_t>(Read(c, address) | Read(c, static_cast<uint16_t>(address + 1))
                                                        << 8);
  }
  static void Write16(Z80Cpu& c, uint16_t address, uint16_t value) {
    Write(c, address, static_cast<uint8_t>(value));
    Write(c, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
  }
  static uint8_t Fetch(Z80Cpu& c) { return Read(c, c.regs.pc++); }
  static uint16_t Fetch16(Z80Cpu& c) {
    const uint16_t value = Read16(c, c.regs.pc);
    c.regs.pc = static_cast<uint16_t>(c.regs.pc + 2);
    return value;
  }
  // The signed displacement of an (IX+d) operand added to the index register.
  static uint16_t Displaced(uint16_t xy, uint8_t d) {
    return static_cast<uint16_t>(xy + static_cast<int8_t>(d));
  }
  static void Push(Z80Cpu& c, uint16_t value) {
    const auto sp = static_cast<uint16_t>(c.regs.sp - 2);
    c.regs.sp = sp;
    Write16(c, sp, value);
  }
  static uint16_t Pop(Z80Cpu& c) {
    const uint16_t value = Read16(c, c.regs.sp);
    c.regs.sp = static_cast<uint16_t>(c.regs.sp + 2);
    return value;
  }
  static uint8_t In(Z80Cpu& c, uint8_t port) { return c.InputPort(port); }
  static void Out(Z80Cpu& c, uint8_t port, uint8_t value) { c.OutputPort(port, value); }

  template <int R>
  static uint8_t& Reg(Z80Cpu& c) {
    static_assert(R >= 0 && R <= 7 && R != 6, "(HL) is not a register");
    if constexpr (R == 0) return c.regs.bc.b.h;
    if constexpr (R == 1) return c.regs.bc.b.l;
    if constexpr (R == 2) return c.regs.de.b.h;
    if constexpr (R == 3) return c.regs.de.b.l;
    if constexpr (R == 4) return c.regs.hl.b.h;
    if constexpr (R == 5) return c.regs.hl.b.l;
    if constexpr (R == 7) return c.regs.af.b.h;
  }
  static uint16_t AF(const Z80Cpu& c) { return c.regs.af.w; }
  static uint16_t BC(const Z80Cpu& c) { return c.regs.bc.w; }
  static uint16_t DE(const Z80Cpu& c) { return c.regs.de.w; }
  static uint16_t HL(const Z80Cpu& c) { return c.regs.hl.w; }
  // BC, DE, HL, SP.
  template <int P>
  static uint16_t Pair(const Z80Cpu& c) {
    if constexpr (P == 0) return BC(c);
    if constexpr (P == 1) return DE(c);
    if constexpr (P == 2) return HL(c);
    if constexpr (P == 3) return c.regs.sp;
  }
  template <int P>
  static void SetPair(Z80Cpu& c, uint16_t value) {
    if constexpr (P == 0) c.regs.bc.w = value;
    if constexpr (P == 1) c.regs.de.w = value;
    if constexpr (P == 2) c.regs.hl.w = value;
    if constexpr (P == 3) c.regs.sp = value;
  }
  // BC, DE, HL, AF: the PUSH and POP numbering.
  template <int P>
  static uint16_t StackPair(const Z80Cpu& c) {
    if constexpr (P == 3) {
      return AF(c);
    } else {
      return Pair<P>(c);
    }
  }
  template <int P>
  static void SetStackPair(Z80Cpu& c, uint16_t value) {
    if constexpr (P == 3) {
      c.regs.af.w = value;
    } else {
      SetPair<P>(c, value);
    }
  }
  template <int CC>
  static bool Condition(const Z80Cpu& c) {
    const uint8_t f = c.regs.af.b.l;
    if constexpr (CC == 0) return (f & z80::kZ) == 0;
    if constexpr (CC == 1) return (f & z80::kZ) != 0;
    if constexpr (CC == 2) return (f & z80::kC) == 0;
    if constexpr (CC == 3) return (f & z80::kC) != 0;
    if constexpr (CC == 4) return (f & z80::kPV) == 0;
    if constexpr (CC == 5) return (f & z80::kPV) != 0;
    if constexpr (CC == 6) return (f & z80::kS) == 0;
    if constexpr (CC == 7) return (f & z80::kS) != 0;
  }

  // A op v with the flags of the operation.
  template <z80::Alu Op>
  static void Accumulate(Z80Cpu& c, uint8_t v) {
    uint8_t& a = c.regs.af.b.h;
    uint8_t& f = c.regs.af.b.l;
    using z80::Alu;
    if constexpr (Op == Alu::Add || Op == Alu::Adc) {
      const auto r = z80::Add8(a, v, Op == Alu::Adc ? (f & z80::kC) : 0u);
      a = r.value;
      f = r.flags;
    } else if constexpr (Op == Alu::Sub || Op == Alu::Sbc || Op == Alu::Cp) {
      const auto r = z80::Sub8(a, v, Op == Alu::Sbc ? (f & z80::kC) : 0u);
      if constexpr (Op != Alu::Cp) a = r.value;
      f = r.flags;
    } else if constexpr (Op == Alu::And) {
      a &= v;
      f = static_cast<uint8_t>(z80::kSZP[a] | z80::kH);
    } else if constexpr (Op == Alu::Xor) {
      a ^= v;
      f = z80::kSZP[a];
    } else {
      a |= v;
      f = z80::kSZP[a];
    }
  }
  static uint8_t Inc(Z80Cpu& c, uint8_t v) {
    c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & z80::kC) | z80::kIncFlags[v]);
    return static_cast<uint8_t>(v + 1);
  }
  static uint8_t Dec(Z80Cpu& c, uint8_t v) {
    c.regs.af.b.l = static_cast<uint8_t>((c.regs.af.b.l & z80::kC) | z80::kDecFlags[v]);
    return static_cast<uint8_t>(v - 1);
  }
  static uint16_t Add16(Z80Cpu& c, uint16_t a, uint16_t b) {
    const auto r = z80::Add16(a, b, c.regs.af.b.l);
    c.regs.af.b.l = r.flags;
    return r.value;
  }
  template <z80::Shift Op>
  static uint8_t ShiftValue(Z80Cpu& c, uint8_t v) {
    const auto r = z80::ShiftOp<Op>(v, c.regs.af.b.l);
    c.regs.af.b.l = r.flags;
    return r.value;
  }
  static void Bit(Z80Cpu& c, uint8_t v, int bit) {
    c.regs.af.b.l = z80::BitFlags(v, bit, c.regs.af.b.l);
  }
  static void Call(Z80Cpu& c, uint16_t target) {
    Push(c, c.regs.pc);
    c.regs.pc = target;
  }
  // An invalid sequence of `length` bytes ends at PC: report its first address and last byte.
  static void Trap(Z80Cpu& c, uint32_t length) {
    if (c.trapCallback == nullptr) return;
    const uint8_t last = Read(c, static_cast<uint16_t>(c.regs.pc - 1));
    c.trapCallback(static_cast<uint16_t>(c.regs.pc - length), last, length, c.trapContext);
  }
};
