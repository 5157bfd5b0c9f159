// SPDX-License-Identifier: MIT
// Internal to the execution loop (z80_run.cpp): the shapes the five opcode tables are
// written in, one macro per operand shape (LD_r_n, ADD_HL_rr, BIT_b_XYd, ...).
//
// They work on the loop's locals, not on the CPU's fields: a and f; the pairs bc, de, hl,
// sp, pc (16-bit values in 32-bit locals; PC may run past 0xFFFF, see READ_AT); budget,
// which holds both the cycles left before the next check point (CYCLES_LEFT; the pass that
// takes them below 0 ends at the check point, where interrupts are taken and the run may
// end; the counter is checkLimit - CYCLES_LEFT) and R (its low byte); cyc, the cycle tables
// in force; ea, the address of a DD CB / FD CB operand. IX and IY stay in their fields
// (XY); kThisLength is the instruction's length. Code the loop calls out to (ports, memory
// handlers, the watch, the trap callback, interrupt acceptance) finds the registers in the
// fields, which the loop writes before the call and reads back after it.
// Register operands are the tokens B, C, D, E, H, L, A (bytes) and bc, de, hl, sp (pairs);
// conditions NZ, Z, NC, C, PO, PE, P, M. The macros use two GNU extensions that GCC and Clang
// share: statement expressions, and (in the loop) labels as values.
#pragma once

// --- Registers ---

#define GET8_B static_cast<uint8_t>(bc >> 8)
#define GET8_C static_cast<uint8_t>(bc)
#define GET8_D static_cast<uint8_t>(de >> 8)
#define GET8_E static_cast<uint8_t>(de)
#define GET8_H static_cast<uint8_t>(hl >> 8)
#define GET8_L static_cast<uint8_t>(hl)
#define GET8_A a
// A memory read in `v` may store and reload the registers (SPILL_REGISTERS), so every
// macro here takes its operands into a constant before it touches a register.
#define SET8_HIGH(pair, v)                          \
  do {                                              \
    const auto set8_ = static_cast<uint8_t>(v);     \
    pair = (pair & 0x00FFu) | uint32_t{set8_} << 8; \
  } while (0)
#define SET8_LOW(pair, v)                       \
  do {                                          \
    const auto set8_ = static_cast<uint8_t>(v); \
    pair = (pair & 0xFF00u) | set8_;            \
  } while (0)
#define SET8_B(v) SET8_HIGH(bc, v)
#define SET8_C(v) SET8_LOW(bc, v)
#define SET8_D(v) SET8_HIGH(de, v)
#define SET8_E(v) SET8_LOW(de, v)
#define SET8_H(v) SET8_HIGH(hl, v)
#define SET8_L(v) SET8_LOW(hl, v)
#define SET8_A(v) a = static_cast<uint8_t>(v)
#define GET8(R) GET8_##R
#define SET8(R, v) SET8_##R(v)

#define CC_NZ ((f & z80::kZ) == 0)
#define CC_Z ((f & z80::kZ) != 0)
#define CC_NC ((f & z80::kC) == 0)
#define CC_C ((f & z80::kC) != 0)
#define CC_PO ((f & z80::kPV) == 0)
#define CC_PE ((f & z80::kPV) != 0)
#define CC_P ((f & z80::kS) == 0)
#define CC_M ((f & z80::kS) != 0)

#define WRAP16(v) static_cast<uint16_t>(v)

// --- Memory, stack, the loop's state ---

// The registers to their fields and back, around a call out of the loop. Besides letting
// the callee see them, this leaves no register live across the call, so that the compiler
// may keep them in any host register rather than in the few a call preserves.
#define SPILL_REGISTERS() \
  do {                    \
    regs.af.b.h = a;      \
    regs.af.b.l = f;      \
    regs.bc.w = bc;       \
    regs.de.w = de;       \
    regs.hl.w = hl;       \
    regs.sp = sp;         \
    regs.pc = pc;         \
  } while (0)
#define FILL_REGISTERS() \
  do {                   \
    a = regs.af.b.h;     \
    f = regs.af.b.l;     \
    bc = regs.bc.w;      \
    de = regs.de.w;      \
    hl = regs.hl.w;      \
    sp = regs.sp;        \
    pc = regs.pc;        \
  } while (0)

// Interrupts are looked at only at check points, not after every instruction: one that can
// be taken (an NMI, or a request with IFF1 set) can only arise in a call out of the loop,
// from EI or RETN, or from another thread (RaiseNmi), which the poll period covers. Whatever
// may have left one waiting moves the check point to the end of this pass: it takes
// kCheckNow off the budget, which leaves the counter's 32 bits as they are and which the
// check point adds back.
#define CHECK_NOW() budget -= CYCLES(kCheckNow)
#define CHECK_IF_WAITING()               \
  do {                                   \
    if (InterruptWaiting()) CHECK_NOW(); \
  } while (0)
// A call out of the loop (the Loop* functions) with the registers in their fields around
// it: the result's low 16 bits are the value read, the bits above the cycles it took (a
// device's wait states) plus kCheckNow or 0.
#define CALL_OUT(call)                                            \
  ({                                                              \
    SPILL_REGISTERS();                                            \
    const uint64_t callOut_ = (call);                             \
    FILL_REGISTERS();                                             \
    budget -= static_cast<int64_t>(callOut_ & ~uint64_t{0xFFFF}); \
    callOut_;                                                     \
  })

// Memory through the page maps: an instruction's bytes after its opcode and its data
// through the read map, data writes through the write map; a null page goes out of the
// loop (the Loop* calls), to the memory handler or the watch. FETCH_AT takes an address of
// up to 17 bits: the fetches, and the jumps that skip their operand, leave PC unwrapped,
// and past 0xFFFF the map's pages beyond the top are pages 0 and 1 again; a check point
// takes PC back to 16 bits before it gets beyond them. Every other use of PC wraps it (or
// stores it into 16 bits), and RD and WR wrap their address. A data access's way out
// carries its instruction's length, which PC is past by then (every instruction has
// fetched all its bytes before its first data access); an instruction's own bytes are no
// data, and their way out says so.
#define FETCH_AT(address)                                                       \
  ({                                                                            \
    const uint32_t ftAddress_ = (address);                                      \
    const uintptr_t ftBase_ = readBases[ftAddress_ >> kPageShift];              \
    uint8_t ftValue_;                                                           \
    if (ftBase_ != 0) [[likely]] {                                              \
      ftValue_ = *reinterpret_cast<const uint8_t*>(ftBase_ + ftAddress_);       \
    } else {                                                                    \
      ftValue_ = static_cast<uint8_t>(CALL_OUT(LoopFetch(WRAP16(ftAddress_)))); \
    }                                                                           \
    ftValue_;                                                                   \
  })
#define READ_AT(address)                                                                    \
  ({                                                                                        \
    const uint32_t rdAddress_ = (address);                                                  \
    const uintptr_t rdBase_ = readBases[rdAddress_ >> kPageShift];                          \
    uint32_t rdValue_;                                                                      \
    if (rdBase_ != 0) [[likely]] {                                                          \
      rdValue_ = *reinterpret_cast<const uint8_t*>(rdBase_ + rdAddress_);                   \
    } else {                                                                                \
      rdValue_ = static_cast<uint8_t>(CALL_OUT(LoopRead(WRAP16(rdAddress_), kThisLength))); \
    }                                                                                       \
    static_cast<uint8_t>(rdValue_);                                                         \
  })
#define RD(address) READ_AT(WRAP16(address))
#define WR(address, v)                                              \
  do {                                                              \
    const uint32_t wrAddress_ = WRAP16(address);                    \
    const auto wrValue_ = static_cast<uint8_t>(v);                  \
    const uintptr_t wrBase_ = writeBases[wrAddress_ >> kPageShift]; \
    if (wrBase_ != 0) [[likely]] {                                  \
      *reinterpret_cast<uint8_t*>(wrBase_ + wrAddress_) = wrValue_; \
    } else {                                                        \
      CALL_OUT(LoopWrite(wrAddress_, wrValue_, kThisLength));       \
    }                                                               \
  } while (0)
// A word within one mapped page is one host access (and a word written so is forwarded
// whole to the word read that follows, as PUSH and POP do); across pages or out of the loop
// it is two byte accesses, low byte first.
#define WORD_IN_PAGE(address) ((((address) + 1) & (kPageSize - 1)) != 0)
#define FETCH16_AT(address)                                                              \
  ({                                                                                     \
    const uint32_t ft16Address_ = (address);                                             \
    const uintptr_t ft16Base_ = readBases[ft16Address_ >> kPageShift];                   \
    uint16_t ft16Value_;                                                                 \
    if (ft16Base_ != 0 && WORD_IN_PAGE(ft16Address_)) [[likely]] {                       \
      ft16Value_ = LoadWord(reinterpret_cast<const uint8_t*>(ft16Base_ + ft16Address_)); \
    } else {                                                                             \
      ft16Value_ = static_cast<uint16_t>(CALL_OUT(LoopFetch16(WRAP16(ft16Address_))));   \
    }                                                                                    \
    ft16Value_;                                                                          \
  })
#define READ16_AT(address)                                                                         \
  ({                                                                                               \
    const uint32_t rd16Address_ = (address);                                                       \
    const uintptr_t rd16Base_ = readBases[rd16Address_ >> kPageShift];                             \
    uint16_t rd16Value_;                                                                           \
    if (rd16Base_ != 0 && WORD_IN_PAGE(rd16Address_)) [[likely]] {                                 \
      rd16Value_ = LoadWord(reinterpret_cast<const uint8_t*>(rd16Base_ + rd16Address_));           \
    } else {                                                                                       \
      rd16Value_ = static_cast<uint16_t>(CALL_OUT(LoopRead16(WRAP16(rd16Address_), kThisLength))); \
    }                                                                                              \
    rd16Value_;                                                                                    \
  })
#define RD16(address) READ16_AT(WRAP16(address))
#define WR16(address, v)                                                           \
  do {                                                                             \
    const uint32_t wr16Address_ = WRAP16(address);                                 \
    const uint16_t wr16Value_ = WRAP16(v);                                         \
    const uintptr_t wr16Base_ = writeBases[wr16Address_ >> kPageShift];            \
    if (wr16Base_ != 0 && WORD_IN_PAGE(wr16Address_)) [[likely]] {                 \
      StoreWord(reinterpret_cast<uint8_t*>(wr16Base_ + wr16Address_), wr16Value_); \
    } else {                                                                       \
      CALL_OUT(LoopWrite16(wr16Address_, wr16Value_, kThisLength));                \
    }                                                                              \
  } while (0)
#define FETCH() FETCH_AT(pc++)
// An instruction's first byte, through the opcode map: out of the loop (a watched page or
// the handler's) with the counter at the instruction's start for the watch.
#define FETCH_OPCODE()                                                         \
  ({                                                                           \
    const uint32_t opAddress_ = pc++;                                          \
    const uintptr_t opBase_ = opcodeBases[opAddress_ >> kPageShift];           \
    uint32_t opValue_;                                                         \
    if (opBase_ != 0) [[likely]] {                                             \
      opValue_ = *reinterpret_cast<const uint8_t*>(opBase_ + opAddress_);      \
    } else {                                                                   \
      cycles = static_cast<uint32_t>(checkLimit - CYCLES_LEFT());              \
      const uint64_t fetched_ = CALL_OUT(LoopFetchOpcode(WRAP16(opAddress_))); \
      opValue_ = static_cast<uint8_t>(fetched_);                               \
    }                                                                          \
    static_cast<uint8_t>(opValue_);                                            \
  })

#define FETCH16()                 \
  ({                              \
    const uint32_t fetchAt_ = pc; \
    pc += 2;                      \
    FETCH16_AT(fetchAt_);         \
  })
#define PUSH(v)                   \
  do {                            \
    const uint16_t pushed_ = (v); \
    sp = WRAP16(sp - 2);          \
    WR16(sp, pushed_);            \
  } while (0)
#define POP() (sp = WRAP16(sp + 2), RD16(sp - 2))

// Port devices find the registers in the fields and the cycle counter at the T-state where
// the access happens: `at` T-states into the instruction (IO_AT), so that a device with
// timing of its own (the video processor's access windows) sees it exactly. The loop's
// counter is only spilled here; it is worked out again from the budget as before.
#define PORT_IN(port, target, at)                                      \
  do {                                                                 \
    const uint8_t inPort_ = (port);                                    \
    cycles = static_cast<uint32_t>(checkLimit - CYCLES_LEFT() + (at)); \
    target = static_cast<uint8_t>(CALL_OUT(LoopInput(inPort_)));       \
  } while (0)
#define PORT_OUT(port, v, at)                                          \
  do {                                                                 \
    const uint8_t outPort_ = (port);                                   \
    const uint8_t outValue_ = (v);                                     \
    cycles = static_cast<uint32_t>(checkLimit - CYCLES_LEFT() + (at)); \
    CALL_OUT(LoopOutput(outPort_, outValue_));                         \
  } while (0)
// Where in an instruction its I/O cycle's data is on the bus: the T-states before the I/O
// cycle (`bare`, without wait states; each of the `fetches` opcode fetches one more with
// the M1 wait states) and two into it, past T1 and the I/O cycle's own wait state.
#define IO_AT(bare, fetches) ((bare) + 2 + (kM1Wait ? (fetches) : 0))

#define STORE_STATE()                                           \
  do {                                                          \
    SPILL_REGISTERS();                                          \
    regs.r = static_cast<uint8_t>(budget);                      \
    cycles = static_cast<uint32_t>(checkLimit - CYCLES_LEFT()); \
  } while (0)
// A field below the run's start has wrapped (or was reset): either way the run is over.
#define LOAD_STATE()                                                                               \
  do {                                                                                             \
    FILL_REGISTERS();                                                                              \
    budget =                                                                                       \
        CYCLES(checkLimit - (int64_t{cycles} + (cycles < start ? int64_t{1} << 32 : 0))) | regs.r; \
  } while (0)

// An invalid sequence of `length` bytes: to the loop's trap callback path, which ends the
// pass.
#define TRAP(length)       \
  do {                     \
    STAGE_CHARGE(kThisOp); \
    budget -= 1;           \
    trapLength = (length); \
    goto trap;             \
  } while (0)

// A repeating block instruction runs again while `condition` holds: PC back on it, and 5
// T-states more for this step.
#define REPEAT_IF(condition) \
  if (condition) {           \
    pc = WRAP16(pc - 2);     \
    budget -= CYCLES(5);     \
  }

// --- 8-bit arithmetic and logic ---

// A op v through one of the flag functions, with the carry it takes in.
#define ALU_Arith(op, v, carry)                       \
  do {                                                \
    const uint8_t operand_ = (v);                     \
    const auto result_ = z80::op(a, operand_, carry); \
    a = result_.value;                                \
    f = result_.flags;                                \
  } while (0)
#define ALU_Add(v) ALU_Arith(Add8, v, 0u)
#define ALU_Adc(v) ALU_Arith(Add8, v, (f & z80::kC))
#define ALU_Sub(v) ALU_Arith(Sub8, v, 0u)
#define ALU_Sbc(v) ALU_Arith(Sub8, v, (f & z80::kC))
#define ALU_And(v)                                    \
  do {                                                \
    const uint8_t operand_ = (v);                     \
    a &= operand_;                                    \
    f = static_cast<uint8_t>(z80::kSZP[a] | z80::kH); \
  } while (0)
#define ALU_Xor(v)                \
  do {                            \
    const uint8_t operand_ = (v); \
    a ^= operand_;                \
    f = z80::kSZP[a];             \
  } while (0)
#define ALU_Or(v)                 \
  do {                            \
    const uint8_t operand_ = (v); \
    a |= operand_;                \
    f = z80::kSZP[a];             \
  } while (0)
#define ALU_Cp(v)                         \
  do {                                    \
    const uint8_t operand_ = (v);         \
    f = z80::Sub8(a, operand_, 0u).flags; \
  } while (0)

#define INC_VALUE(v) static_cast<uint8_t>((f & z80::kC) | z80::kIncFlags[v])
#define DEC_VALUE(v) static_cast<uint8_t>((f & z80::kC) | z80::kDecFlags[v])

// --- Unprefixed shapes ---

#define NOP()
#define LD_r_r(D, S) SET8(D, GET8(S))
#define LD_r_n(R) SET8(R, FETCH())
#define LD_r_HLi(R) SET8(R, RD(hl))
#define LD_HLi_r(R) WR(hl, GET8(R))
#define LD_HLi_n() WR(hl, FETCH())
#define LD_rr_nn(P) P = FETCH16()
#define LD_rri_A(P) WR(P, a)
#define LD_A_rri(P) a = RD(P)
#define LD_nni_HL() WR16(FETCH16(), hl)
#define LD_HL_nni() hl = RD16(FETCH16())
#define LD_nni_A() WR(FETCH16(), a)
#define LD_A_nni() a = RD(FETCH16())
#define LD_SP_HL() sp = hl
#define PUSH_rr(P) PUSH(P)
#define POP_rr(P) P = POP()
#define PUSH_AF() PUSH(WRAP16(a << 8 | f))
#define POP_AF()                            \
  do {                                      \
    const uint16_t popped_ = POP();         \
    a = static_cast<uint8_t>(popped_ >> 8); \
    f = static_cast<uint8_t>(popped_);      \
  } while (0)

#define EX_AF_AF()                         \
  do {                                     \
    const uint16_t other_ = regs.af2;      \
    regs.af2 = WRAP16(a << 8 | f);         \
    a = static_cast<uint8_t>(other_ >> 8); \
    f = static_cast<uint8_t>(other_);      \
  } while (0)
#define SWAP_WITH_FIELD(pair, field) \
  do {                               \
    const uint16_t other_ = field;   \
    field = WRAP16(pair);            \
    pair = other_;                   \
  } while (0)
#define EXX()                      \
  do {                             \
    SWAP_WITH_FIELD(bc, regs.bc2); \
    SWAP_WITH_FIELD(de, regs.de2); \
    SWAP_WITH_FIELD(hl, regs.hl2); \
  } while (0)
#define EX_DE_HL() std::swap(de, hl)
#define EX_SPi_HL()                 \
  do {                              \
    const uint16_t top_ = RD16(sp); \
    WR16(sp, hl);                   \
    hl = top_;                      \
  } while (0)

#define ALU_r(OP, R) ALU_##OP(GET8(R))
#define ALU_HLi(OP) ALU_##OP(RD(hl))
#define ALU_n(OP) ALU_##OP(FETCH())
#define INC_r(R)                \
  do {                          \
    const uint8_t v_ = GET8(R); \
    f = INC_VALUE(v_);          \
    SET8(R, v_ + 1);            \
  } while (0)
#define DEC_r(R)                \
  do {                          \
    const uint8_t v_ = GET8(R); \
    f = DEC_VALUE(v_);          \
    SET8(R, v_ - 1);            \
  } while (0)
#define INC_HLi()              \
  do {                         \
    const uint8_t v_ = RD(hl); \
    f = INC_VALUE(v_);         \
    WR(hl, v_ + 1);            \
  } while (0)
#define DEC_HLi()              \
  do {                         \
    const uint8_t v_ = RD(hl); \
    f = DEC_VALUE(v_);         \
    WR(hl, v_ - 1);            \
  } while (0)

#define KEEP_SZP (z80::kS | z80::kZ | z80::kPV | z80::kBits53)
#define RLCA()                                           \
  do {                                                   \
    f = static_cast<uint8_t>((f & KEEP_SZP) | (a >> 7)); \
    a = static_cast<uint8_t>(a << 1 | a >> 7);           \
  } while (0)
#define RRCA()                                                \
  do {                                                        \
    f = static_cast<uint8_t>((f & KEEP_SZP) | (a & z80::kC)); \
    a = static_cast<uint8_t>(a >> 1 | a << 7);                \
  } while (0)
#define RLA()                                            \
  do {                                                   \
    const uint8_t carry_ = f & z80::kC;                  \
    f = static_cast<uint8_t>((f & KEEP_SZP) | (a >> 7)); \
    a = static_cast<uint8_t>(a << 1 | carry_);           \
  } while (0)
#define RRA()                                                 \
  do {                                                        \
    const uint8_t carry_ = f & z80::kC;                       \
    f = static_cast<uint8_t>((f & KEEP_SZP) | (a & z80::kC)); \
    a = static_cast<uint8_t>(a >> 1 | carry_ << 7);           \
  } while (0)
#define DAA()                            \
  do {                                   \
    const auto result_ = z80::Daa(a, f); \
    a = result_.value;                   \
    f = result_.flags;                   \
  } while (0)
#define CPL()                     \
  do {                            \
    a = static_cast<uint8_t>(~a); \
    f |= z80::kH | z80::kN;       \
  } while (0)
#define SCF() f = static_cast<uint8_t>((f & KEEP_SZP) | z80::kC)
// H takes the carry as it was before the inversion.
#define CCF() \
  f = static_cast<uint8_t>((f & KEEP_SZP) | ((f & z80::kC) << 4) | ((f & z80::kC) ^ z80::kC))

#define INC_rr(P) P = WRAP16(P + 1)
#define DEC_rr(P) P = WRAP16(P - 1)
#define ADD_HL_rr(P)                           \
  do {                                         \
    const auto result_ = z80::Add16(hl, P, f); \
    hl = result_.value;                        \
    f = result_.flags;                         \
  } while (0)

#define JP_nn() pc = FETCH16_AT(pc)
#define JP_cc_nn(CC) pc = CC_##CC ? FETCH16_AT(pc) : pc + 2
#define JP_HLi() pc = hl
#define JUMP_RELATIVE()                                \
  do {                                                 \
    const auto offset_ = static_cast<int8_t>(FETCH()); \
    pc = WRAP16(pc + offset_);                         \
  } while (0)
#define JR_e() JUMP_RELATIVE()
#define JR_cc_e(CC)        \
  do {                     \
    if (CC_##CC) {         \
      JUMP_RELATIVE();     \
      budget -= CYCLES(5); \
    } else {               \
      pc += 1;             \
    }                      \
  } while (0)
#define DJNZ_e()             \
  do {                       \
    bc = WRAP16(bc - 0x100); \
    if ((bc >> 8) != 0) {    \
      JUMP_RELATIVE();       \
      budget -= CYCLES(5);   \
    } else {                 \
      pc += 1;               \
    }                        \
  } while (0)
#define CALL_nn()                       \
  do {                                  \
    const uint16_t target_ = FETCH16(); \
    PUSH(pc);                           \
    pc = target_;                       \
  } while (0)
#define CALL_cc_nn(CC)     \
  do {                     \
    if (CC_##CC) {         \
      CALL_nn();           \
      budget -= CYCLES(7); \
    } else {               \
      pc += 2;             \
    }                      \
  } while (0)
#define RET() pc = POP()
#define RET_cc(CC)         \
  do {                     \
    if (CC_##CC) {         \
      pc = POP();          \
      budget -= CYCLES(6); \
    }                      \
  } while (0)
#define RST_p(target) \
  do {                \
    PUSH(pc);         \
    pc = target;      \
  } while (0)

#define OUT_ni_A() PORT_OUT(FETCH(), a, IO_AT(7, 1))
#define IN_A_ni() PORT_IN(FETCH(), a, IO_AT(7, 1))
// PC goes back onto the HALT, which every following pass executes again. Unless an
// interrupt is waiting, the passes that follow up to the check point are counted at once.
// (The HALT's own pass is charged after this.)
#define HALT()                                           \
  do {                                                   \
    halted = 1;                                          \
    pc = WRAP16(pc - 1);                                 \
    constexpr int64_t pass_ = cyc.main[0x76];            \
    if (CYCLES_LEFT() >= pass_ && !InterruptWaiting()) { \
      const int64_t passes_ = CYCLES_LEFT() / pass_;     \
      budget -= passes_ * (CYCLES(pass_) - 1);           \
    }                                                    \
  } while (0)
// Both flip-flops: with IFF2 left set, LD A,I after DI would report interrupts enabled.
#define DI()       \
  do {             \
    regs.iff1 = 0; \
    regs.iff2 = 0; \
  } while (0)
#define EI()            \
  do {                  \
    regs.iff1 = 1;      \
    regs.iff2 = 1;      \
    CHECK_IF_WAITING(); \
  } while (0)

#define PREFIX_CB() goto cbStage
#define PREFIX_ED() goto edStage
#define PREFIX_DD() goto ixStage
#define PREFIX_FD() goto iyStage

// --- CB shapes ---

#define SHIFT_VALUE(OP, v, store)                                   \
  do {                                                              \
    const uint8_t operand_ = (v);                                   \
    const auto result_ = z80::ShiftOp<z80::Shift::OP>(operand_, f); \
    f = result_.flags;                                              \
    store(result_.value);                                           \
  } while (0)
#define SHIFT_r(OP, R) SHIFT_VALUE(OP, GET8(R), SET8_##R)
#define STORE_HL(v) WR(hl, v)
#define SHIFT_HLi(OP) SHIFT_VALUE(OP, RD(hl), STORE_HL)
#define BIT_VALUE(b, v)                \
  do {                                 \
    const uint8_t operand_ = (v);      \
    f = z80::BitFlags(operand_, b, f); \
  } while (0)
#define BIT_b_r(b, R) BIT_VALUE(b, GET8(R))
#define BIT_b_HLi(b) BIT_VALUE(b, RD(hl))
#define RES_b_r(b, R) SET8(R, GET8(R) & ~(1u << (b)))
#define SET_b_r(b, R) SET8(R, GET8(R) | 1u << (b))
#define RES_b_HLi(b)           \
  do {                         \
    const uint8_t v_ = RD(hl); \
    WR(hl, v_ & ~(1u << (b))); \
  } while (0)
#define SET_b_HLi(b)           \
  do {                         \
    const uint8_t v_ = RD(hl); \
    WR(hl, v_ | 1u << (b));    \
  } while (0)

// --- ED shapes ---

#define TRAP2() TRAP(2)
// Port = C (8 bits; B is not part of the port number).
#define IN_r_Ci(R)                                           \
  do {                                                       \
    uint8_t v_ = 0;                                          \
    PORT_IN(GET8_C, v_, IO_AT(8, 2));                        \
    SET8(R, v_);                                             \
    f = static_cast<uint8_t>((f & z80::kC) | z80::kSZP[v_]); \
  } while (0)
#define OUT_Ci_r(R) PORT_OUT(GET8_C, GET8(R), IO_AT(8, 2))
#define SBC_HL_rr(P)                                     \
  do {                                                   \
    const auto result_ = z80::Sbc16(hl, P, f & z80::kC); \
    hl = result_.value;                                  \
    f = result_.flags;                                   \
  } while (0)
#define ADC_HL_rr(P)                                     \
  do {                                                   \
    const auto result_ = z80::Adc16(hl, P, f & z80::kC); \
    hl = result_.value;                                  \
    f = result_.flags;                                   \
  } while (0)
#define LD_nni_rr(P) WR16(FETCH16(), P)
#define LD_rr_nni(P) P = RD16(FETCH16())
#define NEG()                                 \
  do {                                        \
    const auto result_ = z80::Sub8(0, a, 0u); \
    a = result_.value;                        \
    f = result_.flags;                        \
  } while (0)
#define RETN()             \
  do {                     \
    pc = POP();            \
    regs.iff1 = regs.iff2; \
    CHECK_IF_WAITING();    \
  } while (0)
// The same operation as RET; IFF1 is left alone.
#define RETI() pc = POP()
#define IM_n(mode) regs.im = mode
#define LD_I_A() regs.i = a
// This pass's own increment of R follows the load.
#define LD_R_A() budget = (budget & ~int64_t{0xFFFF}) | a
// P/V shows IFF2, the copy that survives an NMI, so a handler can tell whether to re-enable.
#define LOAD_FROM_SPECIAL(v)                                                                 \
  do {                                                                                       \
    a = (v);                                                                                 \
    f = static_cast<uint8_t>((f & z80::kC) | z80::kSZ[a] | (regs.iff2 != 0 ? z80::kPV : 0)); \
  } while (0)
#define LD_A_I() LOAD_FROM_SPECIAL(regs.i)
// R as counted before this pass's increment.
#define LD_A_R() LOAD_FROM_SPECIAL(static_cast<uint8_t>(budget))
#define RRD()                                               \
  do {                                                      \
    const uint8_t v_ = RD(hl);                              \
    WR(hl, a << 4 | v_ >> 4);                               \
    a = static_cast<uint8_t>((a & 0xF0) | (v_ & 0x0F));     \
    f = static_cast<uint8_t>((f & z80::kC) | z80::kSZP[a]); \
  } while (0)
#define RLD()                                               \
  do {                                                      \
    const uint8_t v_ = RD(hl);                              \
    WR(hl, v_ << 4 | (a & 0x0F));                           \
    a = static_cast<uint8_t>((a & 0xF0) | v_ >> 4);         \
    f = static_cast<uint8_t>((f & z80::kC) | z80::kSZP[a]); \
  } while (0)

// Block instructions: one step each pass; the repeating forms then go again (REPEAT_IF).
// BC = 0 (B = 0 for the I/O forms) at the start therefore means 65,536 (256) steps.
#define KEEP_SZC (z80::kS | z80::kZ | z80::kC | z80::kBits53)
#define LOAD_STEP(step)                                                  \
  do {                                                                   \
    WR(de, RD(hl));                                                      \
    hl = WRAP16(hl + (step));                                            \
    de = WRAP16(de + (step));                                            \
    bc = WRAP16(bc - 1);                                                 \
    f = static_cast<uint8_t>((f & KEEP_SZC) | (bc != 0 ? z80::kPV : 0)); \
  } while (0)
#define COMPARE_STEP(step)                                                                   \
  do {                                                                                       \
    const uint8_t v_ = RD(hl);                                                               \
    const auto difference_ = static_cast<uint8_t>(a - v_);                                   \
    hl = WRAP16(hl + (step));                                                                \
    bc = WRAP16(bc - 1);                                                                     \
    f = static_cast<uint8_t>((f & z80::kC) | z80::kSZ[difference_] |                         \
                             ((a ^ v_ ^ difference_) & z80::kH) | (bc != 0 ? z80::kPV : 0) | \
                             z80::kN);                                                       \
  } while (0)
#define BLOCK_IO_FLAGS() f = static_cast<uint8_t>(z80::kN | ((bc >> 8) == 0 ? z80::kZ : 0))
#define IN_STEP(step)                 \
  do {                                \
    uint8_t v_ = 0;                   \
    PORT_IN(GET8_C, v_, IO_AT(9, 2)); \
    WR(hl, v_);                       \
    hl = WRAP16(hl + (step));         \
    bc = WRAP16(bc - 0x100);          \
    BLOCK_IO_FLAGS();                 \
  } while (0)
#define OUT_STEP(step)                  \
  do {                                  \
    const uint8_t v_ = RD(hl);          \
    bc = WRAP16(bc - 0x100);            \
    PORT_OUT(GET8_C, v_, IO_AT(12, 2)); \
    hl = WRAP16(hl + (step));           \
    BLOCK_IO_FLAGS();                   \
  } while (0)
#define LDI() LOAD_STEP(1)
#define LDD() LOAD_STEP(-1)
#define CPI() COMPARE_STEP(1)
#define CPD() COMPARE_STEP(-1)
#define INI() IN_STEP(1)
#define IND() IN_STEP(-1)
#define OUTI() OUT_STEP(1)
#define OUTD() OUT_STEP(-1)
#define LDIR()          \
  do {                  \
    LOAD_STEP(1);       \
    REPEAT_IF(bc != 0); \
  } while (0)
#define LDDR()          \
  do {                  \
    LOAD_STEP(-1);      \
    REPEAT_IF(bc != 0); \
  } while (0)
// Until BC runs out or a byte equals A (Z set).
#define CPIR()                                \
  do {                                        \
    COMPARE_STEP(1);                          \
    REPEAT_IF(bc != 0 && (f & z80::kZ) == 0); \
  } while (0)
#define CPDR()                                \
  do {                                        \
    COMPARE_STEP(-1);                         \
    REPEAT_IF(bc != 0 && (f & z80::kZ) == 0); \
  } while (0)
#define INIR()                 \
  do {                         \
    IN_STEP(1);                \
    REPEAT_IF((bc >> 8) != 0); \
  } while (0)
#define INDR()                 \
  do {                         \
    IN_STEP(-1);               \
    REPEAT_IF((bc >> 8) != 0); \
  } while (0)
#define OTIR()                 \
  do {                         \
    OUT_STEP(1);               \
    REPEAT_IF((bc >> 8) != 0); \
  } while (0)
#define OTDR()                 \
  do {                         \
    OUT_STEP(-1);              \
    REPEAT_IF((bc >> 8) != 0); \
  } while (0)

// --- Index shapes (XY is the field of IX after DD, of IY after FD) ---

#define TRAP_INDEX() TRAP(2)
// The address of an (X+d) operand; d is the next instruction byte.
#define XYD() WRAP16(XY + static_cast<int8_t>(FETCH()))
#define ADD_XY_rr(P)                           \
  do {                                         \
    const auto result_ = z80::Add16(XY, P, f); \
    XY = result_.value;                        \
    f = result_.flags;                         \
  } while (0)
#define LD_XY_nn() XY = FETCH16()
#define LD_nni_XY() WR16(FETCH16(), XY)
#define LD_XY_nni() XY = RD16(FETCH16())
#define INC_XY() XY = WRAP16(XY + 1)
#define DEC_XY() XY = WRAP16(XY - 1)
#define INC_XYd()                    \
  do {                               \
    const uint16_t address_ = XYD(); \
    const uint8_t v_ = RD(address_); \
    f = INC_VALUE(v_);               \
    WR(address_, v_ + 1);            \
  } while (0)
#define DEC_XYd()                    \
  do {                               \
    const uint16_t address_ = XYD(); \
    const uint8_t v_ = RD(address_); \
    f = DEC_VALUE(v_);               \
    WR(address_, v_ - 1);            \
  } while (0)
// d comes first, then n.
#define LD_XYd_n()                   \
  do {                               \
    const uint16_t address_ = XYD(); \
    WR(address_, FETCH());           \
  } while (0)
// H and L here are the real H and L.
#define LD_r_XYd(R) SET8(R, RD(XYD()))
#define LD_XYd_r(R) WR(XYD(), GET8(R))
#define ALU_XYd(OP) ALU_##OP(RD(XYD()))
#define POP_XY() XY = POP()
#define PUSH_XY() PUSH(XY)
#define EX_SPi_XY()                 \
  do {                              \
    const uint16_t top_ = RD16(sp); \
    WR16(sp, XY);                   \
    XY = top_;                      \
  } while (0)
#define JP_XYi() pc = XY
#define LD_SP_XY() sp = XY
// DD CB d op: the displacement comes before the operation byte.
#define PREFIX_XYCB()                               \
  do {                                              \
    ea = WRAP16(XY + static_cast<int8_t>(FETCH())); \
    goto indexCbStage;                              \
  } while (0)

// --- Index-CB shapes (ea = X + d) ---

#define TRAP4() TRAP(4)
#define STORE_EA(v) WR(ea, v)
#define SHIFT_XYd(OP) SHIFT_VALUE(OP, RD(ea), STORE_EA)
#define BIT_b_XYd(b) BIT_VALUE(b, RD(ea))
#define RES_b_XYd(b)           \
  do {                         \
    const uint8_t v_ = RD(ea); \
    WR(ea, v_ & ~(1u << (b))); \
  } while (0)
#define SET_b_XYd(b)           \
  do {                         \
    const uint8_t v_ = RD(ea); \
    WR(ea, v_ | 1u << (b));    \
  } while (0)
