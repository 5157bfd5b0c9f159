// SPDX-License-Identifier: MIT
// The CPU's part of the machine state: every register, the interrupt state and the cycle
// counter. The memory and the port map belong to the machine.
#include "core/bus/state_stream.h"
#include "core/z80/z80_cpu.h"

// Packs the CPU into one section of a state stream and unpacks it again. The values are written
// bare, one after another, so both methods must keep the same order and widths. Loading gathers
// them in locals and changes the CPU only after the whole section has been read and checked.
void Z80Cpu::SaveState(StateWriter& out) const {
  out.Begin(kStateSection);
  for (const uint16_t value : {regs.af.w, regs.bc.w, regs.de.w, regs.hl.w, regs.ix, regs.iy,
                               regs.sp, regs.pc, regs.af2, regs.bc2, regs.de2, regs.hl2}) {
    out.U16(value);
  }
  for (const uint8_t value : {regs.i, regs.r, regs.iff1, regs.iff2, regs.im}) out.U8(value);
  out.U8(interruptRequest);
  out.U8(dataBusByte);
  // Any other bits in nmiPending are masked off here; LoadState refuses a value above 1 in this
  // byte.
  out.U8(nmiPending.load(std::memory_order_relaxed) & kNmiRaised);
  out.U8(halted);
  out.U32(cycles);
  out.End();
}

bool Z80Cpu::LoadState(StateReader& in) {
  if (!in.Begin(kStateSection)) return false;
  Z80Registers r{};
  for (uint16_t* field : {&r.af.w, &r.bc.w, &r.de.w, &r.hl.w, &r.ix, &r.iy, &r.sp, &r.pc, &r.af2,
                          &r.bc2, &r.de2, &r.hl2}) {
    *field = in.U16();
  }
  for (uint8_t* field : {&r.i, &r.r, &r.iff1, &r.iff2, &r.im}) *field = in.U8();
  const uint8_t request = in.U8();
  const uint8_t busByte = in.U8();
  const uint8_t nmi = in.U8();
  const uint8_t halt = in.U8();
  const uint32_t counter = in.U32();
  in.Check(r.iff1 <= 1 && r.iff2 <= 1, "an interrupt flip-flop is neither 0 nor 1");
  in.Check(r.im <= 2, "interrupt mode " + std::to_string(r.im) + " does not exist");
  in.Check(request <= 1 && nmi <= 1 && halt <= 1, "an interrupt or halt flag is neither 0 nor 1");
  // A section that fails, or a pass that is not applying, leaves the CPU as it was and returns the
  // reader's verdict.
  if (!in.End() || !in.Applying()) return in.Ok();
  regs = r;
  interruptRequest = request;
  dataBusByte = busByte;
  nmiPending.store(nmi, std::memory_order_relaxed);
  halted = halt;
  cycles = counter;
  return true;
}
