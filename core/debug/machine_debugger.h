// SPDX-License-Identifier: MIT
// The debugger's engine: breakpoints of every kind and the steps, on one ConsoleMachine,
// through the CPU's watch (Z80Cpu's debugging part), so that nothing set costs nothing.
//
// What each kind watches, and so what it costs while set:
// - An instruction address (a range of them), a step and run-to: the instruction starts of
//   the 1 KB pages concerned leave the execution loop (every page for a step in and a step
//   out, which must see each instruction). A stop comes before the instruction runs.
// - Memory reads or writes over a range: the data accesses of its pages. A stop comes once
//   the instruction that made the access is done.
// - Ports, VRAM writes, VDP register writes and lost VRAM accesses: every port access goes
//   through the CPU's tap; the video chip's accesses are read off its data and control
//   ports (even and odd ports of 0xA0-0xBF). A stop comes after the instruction.
// - An invalid instruction: the session's trap callback, which every invalid sequence
//   reaches anyway; a stop comes after the sequence.
// In a banked board's switched window, 0xC000-0xFFFF (the MegaCart's, the Activision
// board's), an instruction breakpoint may name the bank it holds for (GetSelectedBank);
// elsewhere the bank is ignored.
//
// A stop leaves the machine between instructions, whole: a state can be saved, the picture
// holds the lines the beam has drawn. The next run (Resume, which the session's Run calls)
// goes on from there, and an instruction breakpoint at the address it stands at does not
// stop it again at once (nor a step's end: a step runs at least one instruction).
//
// Threads: one thread at a time, the one that may run the machine (the desktop's
// EmulationLock holder); the watch's calls come on the thread inside Run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/debug/disassembler.h"
#include "core/z80/z80_cpu.h"

class ConsoleMachine;
class SymbolTable;

// Why a run came back.
enum class StopReason : uint8_t {
  FrameEnded,  // an NMI-period boundary was crossed: a whole frame is done
  SliceEnded,  // the cycles asked for have run
  // The debugger's stops (MachineDebugger::GetStop says where):
  Breakpoint,          // before an instruction at a breakpoint's address
  MemoryRead,          // after a read of a watched range
  MemoryWrite,         // after a write to a watched range
  PortRead,            // after an input from a watched port
  PortWrite,           // after an output to a watched port
  VramWrite,           // after a write to a watched VRAM range
  VdpRegisterWrite,    // after a write to a watched VDP register
  LostVramAccess,      // after a VRAM access the video chip lost (it came too soon)
  InvalidInstruction,  // after an invalid sequence
  StepEnded,           // a step, step over, step out or run-to reached its end
};

// "frame-ended", "breakpoint", "memory-write", ... (the runner's report and the tests).
const char* StopReasonName(StopReason reason);
// Whether the reason is one of the debugger's stops.
inline bool IsDebuggerStop(StopReason reason) {
  return reason != StopReason::FrameEnded && reason != StopReason::SliceEnded;
}

enum class BreakpointKind : uint8_t {
  Instruction,
  MemoryRead,
  MemoryWrite,
  PortRead,
  PortWrite,
  VramWrite,
  VdpRegisterWrite,
  LostVramAccess,
  InvalidInstruction,
};

// "instruction", "memory-read", ... and back (false for an unknown name).
const char* BreakpointKindName(BreakpointKind kind);
bool ParseBreakpointKind(const std::string& name, BreakpointKind* kind);

struct Breakpoint {
  BreakpointKind kind = BreakpointKind::Instruction;
  // The range, inclusive: CPU addresses, ports (0-255), VRAM addresses (0-0x3FFF) or VDP
  // registers (0-7). Unused by the lost-access and invalid-instruction kinds.
  uint16_t first = 0;
  uint16_t last = 0;
  // Instruction kind in the banked window: only while this bank is selected; -1 any bank.
  int32_t bank = -1;
  // The access kinds: only when this byte is read or written; -1 any byte.
  int16_t value = -1;
  bool enabled = true;
  // Given by Add.
  int id = 0;
};

struct DebugStop {
  StopReason reason = StopReason::SliceEnded;
  // Where the machine stands: the next instruction.
  uint16_t pc = 0;
  // The instruction that stopped it: at a breakpoint or a step's end the one at `pc`,
  // about to run; after an access the one that made it (already run); `byInterrupt` when
  // the access was an interrupt's push of PC.
  uint16_t instruction = 0;
  bool byInterrupt = false;
  // The access: its address, port, VRAM address or register, and the byte.
  uint16_t address = 0;
  uint8_t value = 0;
  // The breakpoint that stopped it; 0 for a step's end.
  int breakpointId = 0;
  // The CPU's cycle counter at the stop.
  uint32_t cycle = 0;
};

// Sees every instruction that runs, before it runs (a trace), with the registers as they
// are then. Called on the thread inside Run.
class InstructionTracer {
 public:
  virtual void BeforeInstruction(uint16_t address) = 0;

 protected:
  ~InstructionTracer() = default;
};

class MachineDebugger final : public CpuWatch {
 public:
  // The switched window of banked boards.
  static constexpr uint16_t kBankedWindow = 0xC000;

  explicit MachineDebugger(ConsoleMachine& machine);
  ~MachineDebugger();
  MachineDebugger(const MachineDebugger&) = delete;
  MachineDebugger& operator=(const MachineDebugger&) = delete;

  // Adds a breakpoint (its id given here, from 1); returns the id.
  int Add(Breakpoint breakpoint);
  bool Remove(int id);
  bool SetEnabled(int id, bool enabled);
  // Replaces the breakpoint of the same id (false when there is none).
  bool Replace(const Breakpoint& breakpoint);
  void ClearBreakpoints();
  const std::vector<Breakpoint>& GetBreakpoints() const { return breakpoints; }
  // The enabled instruction breakpoint at `address` (in the bank selected now), or null.
  const Breakpoint* InstructionBreakpointAt(uint16_t address) const;

  // Steps, for the next run: one instruction (into calls and interrupts); over (a CALL,
  // RST or repeated block instruction as one, otherwise one instruction); out (to the
  // instruction after the return of the routine in progress); to an address (with the bank
  // as for breakpoints). Breakpoints still stop the run on the way. A new step replaces the
  // one set.
  void StepInto();
  void StepOver();
  void StepOut();
  void RunTo(uint16_t address, int32_t bank = -1);
  void CancelStep();
  bool IsStepping() const { return step != StepKind::None; }

  // Whether the last run stopped for the debugger, and where; held until Resume.
  bool IsStopped() const { return stopped; }
  const DebugStop& GetStop() const { return stop; }
  // Lets the next run go on from the stop (the session's Run calls it first).
  void Resume();
  // After a run: the stop's PC and counter where the machine stands (the session's Run
  // calls it).
  void AfterRun();

  // Every instruction that runs to `tracer` (every page's instruction starts leave the
  // loop while one is set); null: none. Not for the passes a HALT repeats, nor for one a
  // stop comes before (it is traced when it runs).
  void SetTracer(InstructionTracer* instructionTracer);

  // From the session's trap callback: an invalid sequence at `address`.
  void OnInvalidInstruction(uint16_t address);

  // The instruction at `address` as the CPU would read it, without side effects.
  DisassembledInstruction DisassembleAt(uint16_t address,
                                        const SymbolTable* symbols = nullptr) const;
  // One line for a person: "breakpoint 1 at $8024 (main): LD A,(HL)", "memory write of $05
  // to $7010 by $8030 LD (HL),A", ...
  std::string DescribeStop(const SymbolTable* symbols = nullptr) const;

  // CpuWatch
  bool OnInstruction(uint16_t address) override;
  void OnMemoryRead(uint16_t address, uint8_t value, uint32_t instruction) override;
  void OnMemoryWrite(uint16_t address, uint8_t value, uint32_t instruction) override;
  void OnPortRead(uint8_t port, uint8_t value, uint16_t instruction) override;
  void OnPortWrite(uint8_t port, uint8_t value, uint16_t instruction) override;

 private:
  enum class StepKind : uint8_t { None, Into, Over, Out, To };

  // The CPU's watch from the breakpoints and the step.
  void Apply();
  bool BankMatches(const Breakpoint& breakpoint, uint16_t address) const;
  // The first enabled breakpoint of `kind` over `at` with `value`, or null.
  const Breakpoint* Match(BreakpointKind kind, uint16_t at, uint8_t value) const;
  void Stop(StopReason reason, const Breakpoint* breakpoint, uint16_t instruction, bool byInterrupt,
            uint16_t address, uint8_t value);
  void StopAfterAccess(BreakpointKind kind, StopReason reason, uint16_t at, uint8_t value,
                       uint32_t instruction);
  void VideoPortWrite(uint8_t port, uint8_t value, uint16_t instruction);
  void VideoPortAccess(uint8_t port, uint16_t instruction);
  uint8_t Peek(uint16_t address) const;

  ConsoleMachine& machine;
  Z80Cpu& cpu;
  InstructionTracer* tracer = nullptr;
  std::vector<Breakpoint> breakpoints;
  int nextId = 1;

  StepKind step = StepKind::None;
  uint16_t stepTarget = 0;
  int32_t stepBank = -1;
  uint16_t stepStack = 0;
  // Step out: the instruction about to run is a return.
  bool returnRunning = false;

  // The run goes on from this instruction start: no stop before it.
  bool resumeArmed = false;
  uint16_t resumePc = 0;
  uint32_t resumeCycle = 0;

  // The video chip's lost-access count as last seen.
  uint32_t lostSeen = 0;

  bool stopped = false;
  DebugStop stop;
};
