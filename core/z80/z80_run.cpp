// SPDX-License-Identifier: MIT
// The execution loop: one function with the registers in locals and the five opcode tables
// as its instructions (z80_ops.h has the shapes they are written in).
//
// Why it is shaped so, measured on the documented-flags exerciser against a core of one
// handler function per opcode, which took twice the time (`scripts/bench` prints the
// exerciser's time as z80-zexdoc-seconds; `bench_z80 GROUP...` runs single groups, for a
// profile or `valgrind --tool=callgrind`'s instruction counts):
// - The registers live in locals of this one loop, so that byte stores into emulated memory
//   (which may alias anything in memory) cannot force them out to memory around every
//   instruction. They go to the fields only around calls out of the loop; that also keeps
//   them out of the few host registers a call preserves, which would leave the rest on the
//   stack everywhere.
// - Dispatch is a computed goto per table, and every unprefixed instruction ends with the
//   end of a pass and the next dispatch, so that each has an indirect jump of its own,
//   predicted from its own history.
// - Each instruction charges its cycles as constants where it ends, and the loop counts a
//   budget down to 0 rather than comparing the counter with the limit. The same
//   subtraction counts the pass in R, which the budget carries in its low bits.
// - Interrupts are looked at in check points, which the budget's running out reaches,
//   rather than after every instruction: whatever may make one ready moves the check point
//   to the end of its pass, and the poll period bounds the wait for another thread's NMI.
// - Fetches leave PC unwrapped (the fetch map goes on past the top), which a check point
//   takes back to 16 bits.
// - Memory is read through the page map on every access (so that a MapPage made by a port
//   device, a memory handler, the trap callback or an interrupt holds from the next access
//   on), with the maps kept as bases to which the whole address is added; a word within a
//   page is one host access. Instruction bytes and data have maps of their own, so that a
//   debugger's watch of a page's instructions or data is a null entry there and costs
//   nothing elsewhere.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/z80/z80_cpu.h"
#include "core/z80/z80_flags.h"
#include "core/z80/z80_ops.h"
#include "core/z80/z80_tables.h"

namespace {

// The loop's budget holds the cycles left before the next check point in its bits 16 and
// up and R's count in the low 16 bits, so that one subtraction of a constant charges an
// instruction's cycles and counts its pass, and the budget is below 0 exactly when the
// cycles left are. The count stays below 2^16: a check point leaves only R's byte there,
// and no stretch between two holds that many passes.
constexpr int kCycleShift = 16;
#define CYCLES(n) (static_cast<int64_t>(n) * (int64_t{1} << kCycleShift))
#define CYCLES_LEFT() (budget >> kCycleShift)

// The longest stretch between two check points, in cycles: about 1 ms of emulated time, so
// that an NMI raised from another thread is taken within that.
constexpr int64_t kPollPeriod = 4096;

// Cycles taken off the budget to end the pass at a check point (CHECK_NOW): a multiple of
// 2^32, so that the counter's 32 bits stay as they are, and far above any budget a run has.
constexpr int64_t kCheckNow = int64_t{1} << 40;

// The budget without the kCheckNow (any number of times) taken off it.
int64_t WithoutCheckNow(int64_t budget) {
  constexpr uint64_t kModulus = uint64_t{CYCLES(kCheckNow)};
  constexpr uint64_t kHalf = kModulus / 2;
  return static_cast<int64_t>((static_cast<uint64_t>(budget) + kHalf) & (kModulus - 1)) -
         static_cast<int64_t>(kHalf);
}

// A little-endian word in emulated memory.
[[gnu::always_inline]] inline uint16_t LoadWord(const uint8_t* bytes) {
  uint16_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big)
    word = static_cast<uint16_t>(word << 8 | word >> 8);
  return word;
}
[[gnu::always_inline]] inline void StoreWord(uint8_t* bytes, uint16_t word) {
  if constexpr (std::endian::native == std::endian::big)
    word = static_cast<uint16_t>(word << 8 | word >> 8);
  std::memcpy(bytes, &word, sizeof word);
}

}  // namespace

uint64_t Z80Cpu::CheckAfterCall() const {
  return InterruptWaiting() ? uint64_t{CYCLES(kCheckNow)} : 0;
}
// Without a watch a page out of the loop is the memory handler's; with one it may be a
// watched page with its direct pointer in the page map.
uint64_t Z80Cpu::LoopRead(uint16_t address, uint8_t length) {
  if (watch == nullptr) [[likely]]
    return ReadThroughHandler(address) | CheckAfterCall();
  const uint8_t value = ReadByte(address);
  if (Watched(readWatch, address)) watch->OnMemoryRead(address, value, InstructionAt(length));
  return value | CheckAfterCall();
}
uint64_t Z80Cpu::LoopRead16(uint16_t address, uint8_t length) {
  if (watch == nullptr) [[likely]]
    return Read16(address) | CheckAfterCall();
  const uint64_t low = LoopRead(address, length);
  const uint64_t high = LoopRead(static_cast<uint16_t>(address + 1), length);
  return (low & 0xFF) | (high & 0xFF) << 8 | CheckAfterCall();
}
uint64_t Z80Cpu::LoopWrite(uint16_t address, uint8_t value, uint8_t length) {
  if (watch == nullptr) [[likely]] {
    WriteThroughHandler(address, value);
    return CheckAfterCall();
  }
  WriteByte(address, value);
  if (Watched(writeWatch, address)) watch->OnMemoryWrite(address, value, InstructionAt(length));
  return CheckAfterCall();
}
uint64_t Z80Cpu::LoopWrite16(uint16_t address, uint16_t value, uint8_t length) {
  if (watch == nullptr) [[likely]] {
    Write16(address, value);
    return CheckAfterCall();
  }
  LoopWrite(address, static_cast<uint8_t>(value), length);
  return LoopWrite(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8), length);
}
uint64_t Z80Cpu::LoopFetch(uint16_t address) {
  return ReadByte(address) | CheckAfterCall();
}
uint64_t Z80Cpu::LoopFetch16(uint16_t address) {
  return Read16(address) | CheckAfterCall();
}
// The passes a HALT repeats are no instructions of their own. To end the run before the
// instruction, the loop is handed a NOP and sent to its check point, which undoes the NOP:
// a way out of the loop of its own would cost every instruction's dispatch.
uint64_t Z80Cpu::LoopFetchOpcode(uint16_t address) {
  if (watch != nullptr && halted == 0 && Watched(instructionWatch, address)) {
    regs.pc = address;
    const bool stop = watch->OnInstruction(address);
    regs.pc = static_cast<uint16_t>(address + 1);
    if (stop) {
      RequestStop();
      stopBeforeInstruction = true;
      return uint64_t{CYCLES(kCheckNow)};  // 0x00, NOP
    }
  }
  return ReadByte(address) | CheckAfterCall();
}
uint64_t Z80Cpu::LoopInput(uint8_t port) {
  return InputPort(port) | CheckAfterCall();
}
// A device's wait states are charged as the call's cycles, in the budget's units.
uint64_t Z80Cpu::LoopOutput(uint8_t port, uint8_t value) {
  OutputPort(port, value);
  return CheckAfterCall() + static_cast<uint64_t>(CYCLES(outputWait[port]));
}

void Z80Cpu::Run(int64_t limit) {
  if (m1WaitStates) {
    RunWith<true>(limit);
  } else {
    RunWith<false>(limit);
  }
}

// Label names of the opcode tables' entries: main_0x41, cb_0x06, ...
#define Z80_LABEL(table, code) Z80_PASTE_LABEL(table, code)
#define Z80_PASTE_LABEL(table, code) table##_##code

// One copy per timing, so that the cycle tables are constants of the code.
template <bool kM1Wait>
void Z80Cpu::RunWith(int64_t limit) {
  constexpr const z80::CycleTables& cyc = kM1Wait ? z80::kM1WaitCycles : z80::kBareCycles;

  // The dispatch tables: each table's lines as the addresses of their instructions below.
#define Z80_OP(code, shape) &&Z80_LABEL(Z80_TABLE, code),
#define Z80_TABLE main
  static const void* const kMain[256] = {
#include "core/z80/z80_main_ops.inc"
  };
#undef Z80_TABLE
#define Z80_TABLE cb
  static const void* const kCb[256] = {
#include "core/z80/z80_cb_ops.inc"
  };
#undef Z80_TABLE
#define Z80_TABLE ed
  static const void* const kEd[256] = {
#include "core/z80/z80_ed_ops.inc"
  };
#undef Z80_TABLE
#define Z80_TABLE ix
  static const void* const kIx[256] = {
#include "core/z80/z80_index_ops.inc"
  };
#undef Z80_TABLE
#define Z80_TABLE iy
  static const void* const kIy[256] = {
#include "core/z80/z80_index_ops.inc"
  };
#undef Z80_TABLE
#define Z80_TABLE xcb
  static const void* const kIndexCb[256] = {
#include "core/z80/z80_index_cb_ops.inc"
  };
#undef Z80_TABLE
#undef Z80_OP

  const uint32_t start = cycles;
  checkLimit = std::min(limit, int64_t{start} + kPollPeriod);
  int64_t budget = 0;
  uint8_t a = 0;
  uint8_t f = 0;
  uint32_t bc = 0;
  uint32_t de = 0;
  uint32_t hl = 0;
  uint32_t sp = 0;
  uint32_t pc = 0;
  uint32_t ea = 0;  // the operand address of DD CB d op / FD CB d op
  uint8_t op = 0;
  uint32_t trapLength = 0;
  LOAD_STATE();
  // An interrupt waiting already is taken after the first instruction.
  CHECK_IF_WAITING();

  // Each instruction charges its cycle table entries (those of every stage it went
  // through, constants here) when it ends; an unprefixed one then ends the pass and
  // dispatches the next instruction itself (NEXT_PASS), so that each has an indirect jump
  // of its own, predicted from its own history. The trap callback sees the charge made.
#define DISPATCH_MAIN()  \
  do {                   \
    op = FETCH_OPCODE(); \
    goto* kMain[op];     \
  } while (0)
#define DISPATCH(table) \
  do {                  \
    op = FETCH();       \
    goto* table[op];    \
  } while (0)
#define NEXT_PASS()              \
  do {                           \
    if (budget < 0) [[unlikely]] \
      goto checkPoint;           \
    DISPATCH_MAIN();             \
  } while (0)
  // The cycles, and the pass in R.
#define CHARGE(entries) budget -= CYCLES(entries) - 1

  DISPATCH_MAIN();

  // kThisOp is the opcode within its table, for TRAP; kThisLength the instruction's length.
#define Z80_OP(code, shape)                                              \
  Z80_LABEL(Z80_TABLE, code) : {                                         \
    [[maybe_unused]] constexpr uint8_t kThisOp = code;                   \
    [[maybe_unused]] constexpr uint8_t kThisLength = STAGE_LENGTH(code); \
    shape;                                                               \
  }                                                                      \
  STAGE_CHARGE(code);                                                    \
  Z80_NEXT;
#define Z80_NEXT NEXT_PASS()
#define Z80_TABLE main
#define STAGE_CHARGE(code) CHARGE(cyc.main[code])
#define STAGE_LENGTH(code) z80::MainLength(code)
#include "core/z80/z80_main_ops.inc"
#undef STAGE_LENGTH
#undef STAGE_CHARGE
#undef Z80_TABLE
#undef Z80_NEXT

#define Z80_NEXT goto passEnd
cbStage:
  DISPATCH(kCb);
#define Z80_TABLE cb
#define STAGE_CHARGE(code) CHARGE(cyc.main[0xCB] + cyc.cb[code])
#define STAGE_LENGTH(code) z80::kCbLength
#include "core/z80/z80_cb_ops.inc"
#undef STAGE_LENGTH
#undef STAGE_CHARGE
#undef Z80_TABLE

edStage:
  DISPATCH(kEd);
#define Z80_TABLE ed
#define STAGE_CHARGE(code) CHARGE(cyc.main[0xED] + cyc.ed[code])
#define STAGE_LENGTH(code) z80::EdLength(code)
#include "core/z80/z80_ed_ops.inc"
#undef STAGE_LENGTH
#undef STAGE_CHARGE
#undef Z80_TABLE

  static_assert(cyc.main[0xDD] == cyc.main[0xFD]);
#define INDEX_CHARGE(code) CHARGE(cyc.main[0xDD] + cyc.index[code])
#define STAGE_LENGTH(code) z80::IndexLength(code)
ixStage:
  DISPATCH(kIx);
#define Z80_TABLE ix
#define XY regs.ix
#define STAGE_CHARGE(code) INDEX_CHARGE(code)
#include "core/z80/z80_index_ops.inc"
#undef STAGE_CHARGE
#undef XY
#undef Z80_TABLE

iyStage:
  DISPATCH(kIy);
#define Z80_TABLE iy
#define XY regs.iy
#define STAGE_CHARGE(code) INDEX_CHARGE(code)
#include "core/z80/z80_index_ops.inc"
#undef STAGE_CHARGE
#undef XY
#undef Z80_TABLE

#undef STAGE_LENGTH

indexCbStage:
  DISPATCH(kIndexCb);
#define Z80_TABLE xcb
#define STAGE_CHARGE(code) CHARGE(cyc.main[0xDD] + cyc.index[0xCB] + cyc.indexCb[code])
#define STAGE_LENGTH(code) z80::kIndexCbLength
#include "core/z80/z80_index_cb_ops.inc"
#undef STAGE_LENGTH
#undef STAGE_CHARGE
#undef Z80_TABLE
#undef Z80_NEXT
#undef Z80_OP

passEnd:
  NEXT_PASS();

  // The trap callback may do anything to the CPU. The trap's own pass is not counted in
  // R yet (TRAP takes it back), as for an instruction the callback interrupts. What the
  // callback did is then looked at by a check point.
trap:
  if (trapCallback != nullptr) {
    STORE_STATE();
    CallTrap(trapLength);
    LOAD_STATE();
    CHECK_NOW();
  }
  // Invalid sequences may cost no cycles, so a run of them could take PC any distance.
  pc = WRAP16(pc);
  budget += 1;
  NEXT_PASS();

  // The end of a pass past the check point: a waiting interrupt is taken, then the run ends
  // if the counter is past the limit, or goes on to the next check point.
checkPoint : {
  budget = WithoutCheckNow(budget);
  pc = WRAP16(pc);
  // A stop comes before the interrupt, which the next run takes. One before an
  // instruction ran a NOP in its place, which is undone.
  if (stopRequested != 0) [[unlikely]] {
    nmiPending.fetch_and(kNmiRaised, std::memory_order_relaxed);
    if (stopBeforeInstruction) {
      stopBeforeInstruction = false;
      pc = WRAP16(pc - 1);
      budget += CYCLES(cyc.main[0x00]) - 1;
    }
    goto done;
  }
  bool runBusByte = false;
  if (InterruptWaiting()) {
    STORE_STATE();
    runBusByte = AcceptInterrupt();
    LOAD_STATE();
    // The watch asked for one at the acceptance's pushes.
    if (stopRequested != 0 && !runBusByte) [[unlikely]] {
      nmiPending.fetch_and(kNmiRaised, std::memory_order_relaxed);
      goto done;
    }
  }
  const int64_t counter = checkLimit - CYCLES_LEFT();
  if (!runBusByte && counter > limit) goto done;
  checkLimit = std::min(limit, counter + kPollPeriod);
  budget = CYCLES(checkLimit - counter) | (budget & 0xFF);
  // Another may be waiting: an NMI raised meanwhile, or a request once IFF1 is set again.
  CHECK_IF_WAITING();
  if (runBusByte) {
    // Mode 0: the device's byte runs as the next instruction, without a fetch.
    op = dataBusByte;
    goto* kMain[op];
  }
  DISPATCH_MAIN();
}

done:
  STORE_STATE();
}
