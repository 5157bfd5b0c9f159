// The machine state: the chips' sections, the memory and the scheduler's place in the NMI
// period, in that order.
#include <algorithm>

#include "machine/console_machine.h"
#include "machine/state_stream.h"

std::vector<uint8_t> ConsoleMachine::SaveState() const {
  if (initialized == 0) return {};
  // The memory and VRAM, and a little for everything else.
  StateWriter out(Z80Cpu::kMemorySize + VideoProcessor::kVramSize + 1024);
  cpu.SaveState(out);
  out.Begin("MEM ");
  out.Bytes(cpu.GetMemory(), Z80Cpu::kMemorySize);
  out.End();
  video.SaveState(out);
  sound.SaveState(out);
  controllers.SaveState(out);
  out.Begin("SCHD");
  out.U32(cyclesLeft);
  out.End();
  return out.Take();
}

bool ConsoleMachine::ReadState(StateReader& in) {
  cpu.LoadState(in);
  if (in.Begin("MEM ", "the memory")) {
    const uint8_t* memory = in.Bytes(Z80Cpu::kMemorySize);
    if (in.End() && in.Applying()) std::copy_n(memory, Z80Cpu::kMemorySize, cpu.GetMemory());
  }
  video.LoadState(in);
  sound.LoadState(in);
  controllers.LoadState(in);
  if (in.Begin("SCHD", "the scheduler's state")) {
    const uint32_t left = in.U32();
    in.Check(left <= kCpuClock, "the NMI period is longer than a second");
    if (in.End() && in.Applying()) {
      cyclesLeft = left;
      // Dynamic mode measures the speed from here on.
      measurementBase = cpu.GetCycleCounter();
    }
  }
  if (in.Ok() && !in.AtEnd()) in.Fail("there are bytes after the state's last section");
  return in.Ok();
}

bool ConsoleMachine::LoadState(const uint8_t* data, size_t size, std::string* problem) {
  std::string why = initialized == 0 ? "the machine is not set up" : "";
  if (why.empty()) {
    StateReader check(data, size, false);
    if (ReadState(check)) {
      StateReader apply(data, size, true);
      ReadState(apply);
    }
    why = check.Problem();
  }
  if (problem != nullptr) *problem = why;
  return why.empty();
}
