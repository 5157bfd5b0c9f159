// Register reset, the execution loop and interrupt acceptance.
#include "z80/z80_cpu.h"

#include <algorithm>

#include "z80/z80_ops.h"

namespace {

// An empty statement the compiler must keep, so that it cannot fold the two dispatch calls
// of the loop into one.
inline void KeepCallSitesApart() {
#if defined(__GNUC__)
  asm volatile("");
#endif
}

}  // namespace

void Z80Cpu::Reset() {
  regs = Z80Registers{};
  regs.sp = 0xF000;
  interruptRequest = 0;
  nmiPending.store(0, std::memory_order_relaxed);
  halted = 0;
  cycles = 0;
}

// The loop keeps the cycle counter (widened to 64 bits, so that wrapping past 2^32 shows
// as passing the limit) and R in registers and writes both back after every instruction:
// handlers, the trap callback and the devices find the values of the current
// instruction's start in the fields. After an instruction that changed a field (LD R,A, or
// the trap callback of an invalid sequence: kReloadLoopState) the loop takes them back.
// Both that and HALT (kHaltPass) leave the common path of the loop.
void Z80Cpu::Execute(uint32_t n) {
  if (!memory) return;
  const uint32_t start = cycles;
  if (start + n < start) {
    // The limit wrapped: no counter value lies in [start, limit], so one pass ends the run.
    Step();
    return;
  }
  const uint64_t limit = uint64_t{start} + n;
  // A field below the start has wrapped (or was reset): either way the run is over.
  const auto widen = [start](uint32_t field) {
    return uint64_t{field} + (field < start ? uint64_t{1} << 32 : 0);
  };
  uint64_t counter = start;
  uint8_t r = regs.r;
  // Counts a pass and takes an interrupt at its end; true if one was taken.
  const auto endPass = [&](uint8_t op, uint32_t added) {
    counter += z80::kMainCycles[op] + added;
    cycles = static_cast<uint32_t>(counter);
    regs.r = ++r;
    // The maskable request is rare enough to test IFF1 only once it is raised.
    if ((nmiPending.load(std::memory_order_relaxed) | interruptRequest) == 0) [[likely]] {
      return false;
    }
    AcceptInterrupt();
    counter = widen(cycles);
    r = regs.r;
    return true;
  };
  uint8_t previous = 0;
  do {
    // The unprefixed handler moves PC past the opcode with the rest of its instruction.
    // The dispatch is an indirect call predicted from the recent branch history; two call
    // sites, taken by the top bit of the previous opcode, give the predictor that much more
    // context (some 5-10% on the exerciser).
    const uint8_t op = Z80Ops::Read(*this, regs.pc);
    const z80::OpHandler handler = z80::kMainOps[op];
    uint32_t added = 0;
    if ((previous & 0x80) != 0) {
      added = handler(*this);
    } else {
      added = handler(*this);
      KeepCallSitesApart();
    }
    previous = op;
    if ((added & ~z80::kAddedCycles) == 0) [[likely]] {
      endPass(op, added);
      continue;
    }
    if ((added & z80::kReloadLoopState) != 0) {
      counter = widen(cycles);
      r = regs.r;
    }
    if (!endPass(op, added & z80::kAddedCycles) && (added & z80::kHaltPass) != 0 &&
        counter <= limit) {
      // Halted, only an interrupt moves on: count a batch of the passes that would follow
      // (4 cycles and one R step each) at once. The batch stays short so that an NMI
      // raised from another thread is still taken within about a millisecond.
      constexpr uint64_t kHaltBatch = 1024;
      const uint64_t passes = std::min<uint64_t>((limit - counter) / 4 + 1, kHaltBatch);
      counter += 4 * passes;
      cycles = static_cast<uint32_t>(counter);
      r = static_cast<uint8_t>(r + passes);
      regs.r = r;
    }
  } while (counter <= limit);
}

void Z80Cpu::Step() {
  if (!memory) return;
  const uint8_t op = Z80Ops::Read(*this, regs.pc);
  const uint32_t added = z80::kMainOps[op](*this) & z80::kAddedCycles;
  cycles += z80::kMainCycles[op] + added;
  ++regs.r;
  if ((nmiPending.load(std::memory_order_relaxed) | interruptRequest) != 0) AcceptInterrupt();
}

// Neither kind of acceptance costs cycles of its own.
void Z80Cpu::AcceptInterrupt() {
  if (nmiPending.exchange(0, std::memory_order_relaxed) != 0) {
    LeaveHalt();
    Z80Ops::Push(*this, regs.pc);
    regs.iff2 = regs.iff1;
    regs.iff1 = 0;
    regs.pc = 0x0066;
    return;
  }
  if ((interruptRequest & regs.iff1) == 0) return;
  regs.iff1 = 0;
  regs.iff2 = 0;
  interruptRequest = 0;
  LeaveHalt();
  switch (regs.im) {
    case 0: {
      // The device's byte runs as an instruction (normally an RST). It was not fetched, so
      // PC is set back by the one byte the handler will step over.
      const uint8_t op = dataBusByte;
      regs.pc = static_cast<uint16_t>(regs.pc - 1);
      const uint32_t added = z80::kMainOps[op](*this) & z80::kAddedCycles;
      cycles += z80::kMainCycles[op] + added;
      break;
    }
    case 1: Z80Ops::Call(*this, 0x0038); break;
    default: {
      // The handler address is read from the vector table at I:byte.
      const auto vector = static_cast<uint16_t>(regs.i << 8 | dataBusByte);
      Z80Ops::Call(*this, Z80Ops::Read16(*this, vector));
      dataBusByte = 0xFF;
      break;
    }
  }
}

// The return address of an interrupt taken on a HALT is the instruction after it.
void Z80Cpu::LeaveHalt() {
  if (halted != 0) {
    ++regs.pc;
    halted = 0;
  }
}
