// SPDX-License-Identifier: MIT
// Construction, register reset, the entries to the execution loop (z80_run.cpp), interrupt
// acceptance and the port tap.
#include "core/z80/z80_cpu.h"

class Z80Cpu::PortTap final : public PortDevice {
 public:
  explicit PortTap(Z80Cpu& cpu) : cpu(cpu) {}
  int Attach(int) override { return 1; }
  uint8_t ReadPort(int port) override;
  void WritePort(int port, uint8_t value) override;
  void Reset() override {}

 private:
  Z80Cpu& cpu;
};

uint8_t Z80Cpu::PortTap::ReadPort(int port) {
  const int16_t entry = cpu.inputMap[port & 0xFF];
  const uint8_t value = entry < 0 ? uint8_t{0xFF} : cpu.devices[entry]->ReadPort(port);
  cpu.watch->OnPortRead(static_cast<uint8_t>(port), value, cpu.GetPortInstruction());
  return value;
}

void Z80Cpu::PortTap::WritePort(int port, uint8_t value) {
  const int16_t entry = cpu.outputMap[port & 0xFF];
  if (entry >= 0) cpu.devices[entry]->WritePort(port, value);
  cpu.watch->OnPortWrite(static_cast<uint8_t>(port), value, cpu.GetPortInstruction());
}

Z80Cpu::Z80Cpu() : portTap(std::make_unique<PortTap>(*this)), tapDevice(portTap.get()) {
  inputMap.fill(-1);
  outputMap.fill(-1);
  devices.fill(nullptr);
  devices[kTapEntry] = tapDevice;
  Reroute();
}

Z80Cpu::~Z80Cpu() {
  DetachAll();
}

void Z80Cpu::Reset() {
  regs = Z80Registers{};
  regs.sp = 0xF000;
  interruptRequest = 0;
  nmiPending.store(0, std::memory_order_relaxed);
  halted = 0;
  cycles = 0;
}

// The loop runs while the counter, widened to 64 bits so that wrapping past 2^32 shows as
// passing the limit, is at most the limit.
void Z80Cpu::Execute(uint32_t n) {
  if (!memory || stopRequested != 0) return;
  const uint32_t start = cycles;
  if (start + n < start) {
    // The limit wrapped: no counter value lies in [start, limit], so one pass ends the run.
    Step();
    return;
  }
  Run(int64_t{start} + n);
}

// Below the start, every pass ends the run.
void Z80Cpu::Step() {
  if (!memory || stopRequested != 0) return;
  Run(int64_t{cycles} - 1);
}

// Neither kind of acceptance costs cycles of its own.
bool Z80Cpu::AcceptInterrupt() {
  // A stop requested (bit 1) has ended the run before an acceptance.
  if (nmiPending.exchange(0, std::memory_order_relaxed) != 0) {
    LeaveHalt();
    PushForInterrupt();
    regs.iff2 = regs.iff1;
    regs.iff1 = 0;
    regs.pc = 0x0066;
    return false;
  }
  if ((interruptRequest & regs.iff1) == 0) return false;
  regs.iff1 = 0;
  regs.iff2 = 0;
  interruptRequest = 0;
  LeaveHalt();
  if (regs.im == 0) return true;
  uint16_t target = 0x0038;
  if (regs.im != 1) {
    // The handler address is read from the vector table at I:byte.
    target = Read16(static_cast<uint16_t>(regs.i << 8 | dataBusByte));
    dataBusByte = 0xFF;
  }
  PushForInterrupt();
  regs.pc = target;
  return false;
}

void Z80Cpu::PushForInterrupt() {
  regs.sp = static_cast<uint16_t>(regs.sp - 2);
  Write16(regs.sp, regs.pc);
  for (int half = 0; half < 2; ++half) {
    const auto at = static_cast<uint16_t>(regs.sp + half);
    const auto value = static_cast<uint8_t>(regs.pc >> (8 * half));
    if (Watched(writeWatch, at)) watch->OnMemoryWrite(at, value, kInterruptAccess);
  }
}

// The return address of an interrupt taken on a HALT is the instruction after it.
void Z80Cpu::LeaveHalt() {
  if (halted != 0) {
    ++regs.pc;
    halted = 0;
  }
}

// An invalid sequence of `length` bytes ends at PC: report its first address and last byte.
void Z80Cpu::CallTrap(uint32_t length) {
  const uint8_t last = ReadByte(static_cast<uint16_t>(regs.pc - 1));
  trapCallback(static_cast<uint16_t>(regs.pc - length), last, length, trapContext);
}
