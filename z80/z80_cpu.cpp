// Register reset, the execution loop and interrupt acceptance.
#include "z80/z80_cpu.h"

#include "z80/z80_ops.h"

void Z80Cpu::Reset() {
  regs = Z80Registers{};
  regs.sp = 0xF000;
  interruptRequest = 0;
  nmiPending.store(0, std::memory_order_relaxed);
  halted = 0;
  cycles = 0;
}

// One pass of the loop: a whole instruction, its base cycles, R, then the interrupt check.
inline void Z80Cpu::RunInstruction() {
  const uint8_t op = memory[regs.pc];
  ++regs.pc;
  z80::kMainOps[op](*this);
  cycles += z80::kMainCycles[op];
  ++regs.r;
  if (nmiPending.load(std::memory_order_relaxed) != 0 || (interruptRequest & regs.iff1) != 0)
      [[unlikely]] {
    AcceptInterrupt();
  }
}

void Z80Cpu::Execute(uint32_t n) {
  if (!memory) return;
  const uint32_t start = cycles;
  const uint32_t limit = start + n;
  do {
    RunInstruction();
  } while (start <= cycles && cycles <= limit);
}

void Z80Cpu::Step() {
  if (memory) RunInstruction();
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
      // The device's byte runs as an instruction (normally an RST).
      const uint8_t op = dataBusByte;
      z80::kMainOps[op](*this);
      cycles += z80::kMainCycles[op];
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
