// PLACEHOLDER: register reset only; the instruction set lands with the CPU work.
#include "z80/z80_cpu.h"

void Z80Cpu::Reset() {
  const uint8_t bus = dataBusByte;
  regs = Z80Registers{};
  regs.sp = 0xF000;
  interruptRequest = 0;
  nmiPending.store(0, std::memory_order_relaxed);
  halted = 0;
  cycles = 0;
  dataBusByte = bus;
}

void Z80Cpu::Execute(uint32_t n) {
  // NOP-only stand-in.
  const uint32_t start = cycles;
  const uint32_t limit = start + n;
  do {
    regs.pc++;
    cycles += 4;
    regs.r++;
  } while (start <= cycles && cycles <= limit);
}
