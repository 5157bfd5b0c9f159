// SPDX-License-Identifier: MIT
#include "core/debug/machine_debugger.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/debug/symbols.h"
#include "core/machine/console_machine.h"

namespace {

// Turns breakpoints, steps and tracing into callbacks from the CPU and records why a run stopped.
// The methods that change breakpoints, the step or the tracer end in Apply, which tells the CPU
// which pages and ports to report. Resume belongs before a run, so that the instruction stopped at
// can be passed. During the run the callbacks test each event and Stop keeps the first hit;
// AfterRun then takes the final PC and cycle, which DescribeStop puts into words. The names below
// are indexed by enum value, so their order must follow StopReason's.
constexpr std::array<const char*, 12> kStopReasonNames = {
    "frame-ended",  "slice-ended",      "breakpoint",          "memory-read",
    "memory-write", "port-read",        "port-write",          "vram-write",
    "vdp-register", "lost-vram-access", "invalid-instruction", "step-ended"};

// Used in both directions: ParseBreakpointKind casts a position in this array back to the enum, so
// a new kind needs its name at the position of its value.
constexpr std::array<const char*, 9> kKindNames = {
    "instruction", "memory-read",  "memory-write",     "port-read",          "port-write",
    "vram-write",  "vdp-register", "lost-vram-access", "invalid-instruction"};

// VRAM addresses have 14 bits, so the address before 0 is 0x3FFF.
constexpr uint16_t kVramMask = 0x3FFF;

// Ports 0xA0 to 0xBF; among them bit 0 tells data (even) from control (odd).
bool IsVideoPort(uint8_t port) {
  return (port & 0xE0) == 0xA0;
}

// CALL nn, CALL cc,nn, RST n, and LDIR, CPIR, INIR, OTIR and their decrementing forms.
bool RunsAsOne(uint8_t op, uint8_t next) {
  // The masks drop the condition or vector in bits 5-3: 0xDC (CALL C,nn) & 0xC7 gives 0xC4, and
  // 0xFF (RST $38) gives 0xC7.
  if (op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7) return true;
  // Ignoring bits 3, 1 and 0 accepts 0xB0-0xB3 and 0xB8-0xBB: LDDR's 0xB8 & 0xF4 is 0xB0.
  return op == 0xED && (next & 0xF4) == 0xB0;
}

// RET, RET cc, RETN and RETI (and the ED mirrors of RETN).
bool IsReturn(uint8_t op, uint8_t next) {
  if (op == 0xC9 || (op & 0xC7) == 0xC0) return true;
  // RETI's 0x4D & 0xC7 is 0x45, as is RETN's own 0x45.
  return op == 0xED && (next & 0xC7) == 0x45;
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value);
  return text;
}

std::string Hex2(uint8_t value) {
  // Exactly "$", two digits and the terminating zero.
  char text[4];
  std::snprintf(text, sizeof text, "$%02X", value);
  return text;
}

std::string Named(uint16_t address, const SymbolTable* symbols) {
  std::string text = Hex4(address);
  if (symbols != nullptr) {
    if (const std::string* name = symbols->NameAt(address)) text += " (" + *name + ")";
  }
  return text;
}

}  // namespace

const char* StopReasonName(StopReason reason) {
  const auto index = static_cast<size_t>(reason);
  return index < kStopReasonNames.size() ? kStopReasonNames[index] : "unknown";
}

const char* BreakpointKindName(BreakpointKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index] : "unknown";
}

// The match is exact, case included; on failure `*kind` keeps its value.
bool ParseBreakpointKind(const std::string& name, BreakpointKind* kind) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (name == kKindNames[i]) {
      *kind = static_cast<BreakpointKind>(i);
      return true;
    }
  }
  return false;
}

MachineDebugger::MachineDebugger(ConsoleMachine& machine)
    : machine(machine), cpu(machine.GetCpu()) {}

// The CPU holds a pointer to this object while anything is watched, so it is taken back here; a
// stop still requested would otherwise end the next run. The machine must therefore outlive the
// debugger.
MachineDebugger::~MachineDebugger() {
  cpu.SetWatch(nullptr);
  cpu.ClearStop();
}

// The caller's id is overwritten. Ids come from a counter that Remove and ClearBreakpoints leave
// alone, so an old id does not come to mean a new breakpoint.
int MachineDebugger::Add(Breakpoint breakpoint) {
  breakpoint.id = nextId++;
  // The range tests and Apply's page loop need first <= last; 0x9000 to 0x8000 is stored as 0x8000
  // to 0x9000.
  if (breakpoint.last < breakpoint.first) std::swap(breakpoint.first, breakpoint.last);
  breakpoints.push_back(breakpoint);
  Apply();
  return breakpoint.id;
}

bool MachineDebugger::Remove(int id) {
  const auto at = std::find_if(breakpoints.begin(), breakpoints.end(),
                               [id](const Breakpoint& b) { return b.id == id; });
  if (at == breakpoints.end()) return false;
  breakpoints.erase(at);
  Apply();
  return true;
}

bool MachineDebugger::SetEnabled(int id, bool enabled) {
  for (Breakpoint& breakpoint : breakpoints) {
    if (breakpoint.id != id) continue;
    breakpoint.enabled = enabled;
    Apply();
    return true;
  }
  return false;
}

// Overwrites in place, so the breakpoint keeps its id and its position, which decides who is
// reported when several match.
bool MachineDebugger::Replace(const Breakpoint& replacement) {
  for (Breakpoint& breakpoint : breakpoints) {
    if (breakpoint.id != replacement.id) continue;
    breakpoint = replacement;
    if (breakpoint.last < breakpoint.first) std::swap(breakpoint.first, breakpoint.last);
    Apply();
    return true;
  }
  return false;
}

void MachineDebugger::ClearBreakpoints() {
  breakpoints.clear();
  Apply();
}

// The first match in list order wins; both ends of the range belong to it.
const Breakpoint* MachineDebugger::InstructionBreakpointAt(uint16_t address) const {
  for (const Breakpoint& breakpoint : breakpoints) {
    if (breakpoint.enabled && breakpoint.kind == BreakpointKind::Instruction &&
        breakpoint.first <= address && address <= breakpoint.last &&
        BankMatches(breakpoint, address)) {
      return &breakpoint;
    }
  }
  return nullptr;
}

// Only arms the step; the stop comes in OnInstruction, at the first instruction after the one
// resumed from.
void MachineDebugger::StepInto() {
  step = StepKind::Into;
  Apply();
}

void MachineDebugger::StepOver() {
  const uint16_t pc = cpu.regs.pc;
  const uint8_t op = Peek(pc);
  if (!RunsAsOne(op, Peek(static_cast<uint16_t>(pc + 1)))) {
    StepInto();
    return;
  }
  // Stops at the address after the instruction: for a three-byte CALL at 0x8024 that is 0x8027.
  // The stack pointer is kept to tell this level from deeper ones.
  step = StepKind::Over;
  stepTarget = static_cast<uint16_t>(pc + DisassembleAt(pc).length);
  stepStack = cpu.regs.sp;
  Apply();
}

void MachineDebugger::StepOut() {
  // Waits for a return that leaves SP above its present value. From SP 0x73F0, an inner call goes
  // down to 0x73EE and its RET comes back to 0x73F0, which is not enough; this routine's own RET
  // gives 0x73F2 and ends the step.
  step = StepKind::Out;
  stepStack = cpu.regs.sp;
  returnRunning = false;
  Apply();
}

// A negative bank accepts whichever bank is selected.
void MachineDebugger::RunTo(uint16_t address, int32_t bank) {
  step = StepKind::To;
  stepTarget = address;
  stepBank = bank;
  Apply();
}

// The tracer is not owned: it must stay alive until it is replaced or set to null.
void MachineDebugger::SetTracer(InstructionTracer* instructionTracer) {
  tracer = instructionTracer;
  Apply();
}

void MachineDebugger::CancelStep() {
  step = StepKind::None;
  Apply();
}

void MachineDebugger::Resume() {
  // Read before the flags are cleared below, since it also decides whether the first instruction
  // is passed.
  const bool fromStop = stopped || cpu.StopRequested();
  if (fromStop) {
    stopped = false;
    cpu.ClearStop();
  }
  // A run from a stop, or a step, goes past the instruction it starts at; any other
  // run may stop before its first one.
  resumeArmed = fromStop || step != StepKind::None;
  resumePc = cpu.regs.pc;
  // Address and cycle together mark one execution, so a jump back to the same address later in the
  // run does stop.
  resumeCycle = cpu.GetCycleCounter();
  // Accesses lost while the debugger was not running the machine do not count as new.
  lostSeen = machine.GetVideoProcessor().GetLostAccesses().count;
}

void MachineDebugger::AfterRun() {
  // Without a stop the record is left alone. With one, an access breakpoint's PC moves from the
  // middle of the instruction to where the CPU ended up.
  if (!stopped) return;
  stop.pc = cpu.regs.pc;
  stop.cycle = cpu.GetCycleCounter();
}

// Rebuilds the whole watch from the breakpoints, step and tracer rather than adjusting it, so
// removing one breakpoint cannot unwatch a page that another still needs.
void MachineDebugger::Apply() {
  uint64_t instructions = 0;
  uint64_t reads = 0;
  uint64_t writes = 0;
  bool ports = false;
  // One bit for each page the range touches, both ends included; page numbers must stay below 64
  // to fit the mask.
  const auto pagesOf = [](uint16_t first, uint16_t last) {
    uint64_t pages = 0;
    for (int page = first >> Z80Cpu::kPageShift; page <= last >> Z80Cpu::kPageShift; ++page) {
      pages |= uint64_t{1} << page;
    }
    return pages;
  };
  for (const Breakpoint& breakpoint : breakpoints) {
    if (!breakpoint.enabled) continue;
    switch (breakpoint.kind) {
      case BreakpointKind::Instruction:
        instructions |= pagesOf(breakpoint.first, breakpoint.last);
        break;
      case BreakpointKind::MemoryRead: reads |= pagesOf(breakpoint.first, breakpoint.last); break;
      case BreakpointKind::MemoryWrite: writes |= pagesOf(breakpoint.first, breakpoint.last); break;
      case BreakpointKind::PortRead:
      case BreakpointKind::PortWrite:
      case BreakpointKind::VramWrite:
      case BreakpointKind::VdpRegisterWrite:
      case BreakpointKind::LostVramAccess: ports = true; break;
      case BreakpointKind::InvalidInstruction: break;
    }
  }
  // A tracer has to see each instruction, wherever it lies.
  if (tracer != nullptr) instructions = ~uint64_t{0};
  switch (step) {
    case StepKind::Into:
    // The next instruction, or the return being waited for, can lie in any page.
    case StepKind::Out: instructions = ~uint64_t{0}; break;
    case StepKind::Over:
    // Only the target can end these steps, so its page is enough and the rest runs unreported.
    case StepKind::To: instructions |= pagesOf(stepTarget, stepTarget); break;
    case StepKind::None: break;
  }
  const bool any = (instructions | reads | writes) != 0 || ports;
  cpu.SetWatch(any ? this : nullptr);
  // Pages are coarser than ranges: a callback may come for an address beside a breakpoint, and
  // OnInstruction and Match make the exact test.
  cpu.WatchPages(instructions, reads, writes);
  cpu.WatchPorts(ports);
  lostSeen = machine.GetVideoProcessor().GetLostAccesses().count;
}

// The bank matters only inside the banked window and on a board that has banks; elsewhere a
// breakpoint with a bank matches by address alone.
bool MachineDebugger::BankMatches(const Breakpoint& breakpoint, uint16_t address) const {
  if (breakpoint.bank < 0 || address < kBankedWindow) return true;
  const CartridgeBoard* board = machine.GetCartridgeBoard();
  if (board == nullptr || board->GetBanks() == 0) return true;
  return board->GetSelectedBank() == static_cast<uint32_t>(breakpoint.bank);
}

const Breakpoint* MachineDebugger::Match(BreakpointKind kind, uint16_t at, uint8_t value) const {
  for (const Breakpoint& breakpoint : breakpoints) {
    if (!breakpoint.enabled || breakpoint.kind != kind) continue;
    if (at < breakpoint.first || at > breakpoint.last) continue;
    // A negative value means any; a breakpoint with value 5 passes over a write of 6 and the
    // search goes on.
    if (breakpoint.value >= 0 && breakpoint.value != value) continue;
    return &breakpoint;
  }
  return nullptr;
}

void MachineDebugger::Stop(StopReason reason, const Breakpoint* breakpoint, uint16_t instruction,
                           bool byInterrupt, uint16_t address, uint8_t value) {
  // The first of an instruction's stops is the one reported.
  if (stopped) return;
  stopped = true;
  stop = DebugStop{};
  stop.reason = reason;
  stop.instruction = instruction;
  stop.byInterrupt = byInterrupt;
  stop.address = address;
  stop.value = value;
  stop.breakpointId = breakpoint != nullptr ? breakpoint->id : 0;
  // As they are now; AfterRun has them where the instruction ended.
  stop.pc = cpu.regs.pc;
  stop.cycle = cpu.GetCycleCounter();
  cpu.RequestStop();
}

// Called before an instruction runs; true reports a stop at it. The step conditions look at SP as
// the previous instruction left it.
bool MachineDebugger::OnInstruction(uint16_t address) {
  const bool resumed = resumeArmed && address == resumePc && cpu.GetCycleCounter() == resumeCycle;
  // Good for one instruction only, whether or not it matched.
  resumeArmed = false;
  if (stopped) return false;
  bool stopHere = false;
  const Breakpoint* hit = nullptr;
  if (!resumed) {
    hit = InstructionBreakpointAt(address);
    switch (step) {
      case StepKind::Into: stopHere = true; break;
      // With SP 0x73F0 at the CALL, a recursive call made inside returns to the target at 0x73EE
      // and is passed; the outer return arrives at 0x73F0 and stops.
      case StepKind::Over:
        // Past a recursion's inner returns to the same address.
        stopHere = address == stepTarget && cpu.regs.sp >= stepStack;
        break;
      case StepKind::Out: stopHere = returnRunning && cpu.regs.sp > stepStack; break;
      // A temporary breakpoint carries the step's bank to BankMatches, so both follow the same
      // bank rule.
      case StepKind::To:
        stopHere =
            address == stepTarget && BankMatches(Breakpoint{BreakpointKind::Instruction, address,
                                                            address, stepBank, -1, true, 0},
                                                 address);
        break;
      case StepKind::None: break;
    }
  }
  // Set after the test above, which thus sees whether the previous instruction was a return. It
  // runs for the resumed instruction too, so stepping out while standing on a RET works. A
  // conditional return not taken also sets it, but leaves SP unraised.
  if (step == StepKind::Out) {
    returnRunning = IsReturn(Peek(address), Peek(static_cast<uint16_t>(address + 1)));
  }
  // An instruction stopped at is not traced yet; it is traced when the next run passes it, so it
  // appears once.
  if (hit == nullptr && !stopHere) {
    if (tracer != nullptr) tracer->BeforeInstruction(address);
    return false;
  }
  // A breakpoint on the way leaves the step for the next run.
  if (stopHere) step = StepKind::None;
  // When a breakpoint and the end of a step fall on the same instruction, the breakpoint is
  // reported.
  Stop(hit != nullptr ? StopReason::Breakpoint : StopReason::StepEnded, hit, address, false,
       address, 0);
  stop.pc = address;
  return true;
}

// The instruction is 32 bits wide here so that kInterruptAccess can be passed in place of an
// address. An interrupt's access belongs to no instruction, and the current PC stands in.
void MachineDebugger::StopAfterAccess(BreakpointKind kind, StopReason reason, uint16_t at,
                                      uint8_t value, uint32_t instruction) {
  if (const Breakpoint* hit = Match(kind, at, value)) {
    const bool byInterrupt = instruction == Z80Cpu::kInterruptAccess;
    Stop(reason, hit, byInterrupt ? cpu.regs.pc : static_cast<uint16_t>(instruction), byInterrupt,
         at, value);
  }
}

void MachineDebugger::OnMemoryRead(uint16_t address, uint8_t value, uint32_t instruction) {
  StopAfterAccess(BreakpointKind::MemoryRead, StopReason::MemoryRead, address, value, instruction);
}

void MachineDebugger::OnMemoryWrite(uint16_t address, uint8_t value, uint32_t instruction) {
  StopAfterAccess(BreakpointKind::MemoryWrite, StopReason::MemoryWrite, address, value,
                  instruction);
}

void MachineDebugger::OnPortRead(uint8_t port, uint8_t value, uint16_t instruction) {
  // Tested before the video checks, because the first stop is the one kept: a port breakpoint
  // takes precedence over a lost access by the same IN.
  StopAfterAccess(BreakpointKind::PortRead, StopReason::PortRead, port, value, instruction);
  if (IsVideoPort(port)) VideoPortAccess(port, instruction);
}

void MachineDebugger::OnPortWrite(uint8_t port, uint8_t value, uint16_t instruction) {
  StopAfterAccess(BreakpointKind::PortWrite, StopReason::PortWrite, port, value, instruction);
  if (IsVideoPort(port)) {
    // A VRAM or register write is tested before a lost access, so it is the one reported if both
    // match.
    VideoPortWrite(port, value, instruction);
    VideoPortAccess(port, instruction);
  }
}

// The chip has taken the byte: a data access has moved its address on past the byte, and
// a control write that completed a register write left the register's new value.
void MachineDebugger::VideoPortWrite(uint8_t port, uint8_t value, uint16_t instruction) {
  const VideoProcessor& video = machine.GetVideoProcessor();
  if ((port & 1) == 0) {
    // Undoes the step past the byte, wrapping: an address now 0 means the access was at 0x3FFF.
    // The value is read back from VRAM, so breakpoints compare with what is stored there.
    const auto at = static_cast<uint16_t>((video.GetAddress() - 1) & kVramMask);
    StopAfterAccess(BreakpointKind::VramWrite, StopReason::VramWrite, at, video.PeekVram(at),
                    instruction);
    return;
  }
  // Awaiting a first byte again means this byte was the second of a pair, and top bits 10 make it
  // a register write: 0x87 selects register 7. The value compared is the register's, not this
  // byte.
  if (video.IsAwaitingFirstByte() && (value & 0xC0) == 0x80) {
    const int r = value & 7;
    StopAfterAccess(BreakpointKind::VdpRegisterWrite, StopReason::VdpRegisterWrite,
                    static_cast<uint16_t>(r), video.GetRegisters()[r], instruction);
  }
}

void MachineDebugger::VideoPortAccess(uint8_t port, uint16_t instruction) {
  const VideoProcessor& video = machine.GetVideoProcessor();
  const uint32_t count = video.GetLostAccesses().count;
  if (count == lostSeen) return;
  // Recorded before the port and breakpoint tests, so a loss that stops nothing is not blamed on a
  // later access.
  lostSeen = count;
  if ((port & 1) != 0) return;
  // This kind has no address or value to compare, so 0 is passed for both: the breakpoint's range
  // must include 0 and its value be negative or 0.
  if (const Breakpoint* hit = Match(BreakpointKind::LostVramAccess, 0, 0)) {
    const auto at = static_cast<uint16_t>((video.GetAddress() - 1) & kVramMask);
    Stop(StopReason::LostVramAccess, hit, instruction, false, at, 0);
  }
}

void MachineDebugger::OnInvalidInstruction(uint16_t address) {
  // Matched with 0 and 0, as lost accesses are; the address goes into the stop, not into the
  // match.
  if (const Breakpoint* hit = Match(BreakpointKind::InvalidInstruction, 0, 0)) {
    Stop(StopReason::InvalidInstruction, hit, address, false, address, Peek(address));
  }
}

uint8_t MachineDebugger::Peek(uint16_t address) const {
  return machine.GetMemoryMap().Peek(address);
}

// The result holds its own text, so `symbols` is needed only during the call; null gives plain
// numbers.
DisassembledInstruction MachineDebugger::DisassembleAt(uint16_t address,
                                                       const SymbolTable* symbols) const {
  DisassemblyOptions options;
  options.symbols = symbols;
  return Disassembler(options).Disassemble(address, [this](uint16_t at) { return Peek(at); });
}

std::string MachineDebugger::DescribeStop(const SymbolTable* symbols) const {
  if (!stopped) return "not stopped";
  // Decoded from memory as it is now, so a bank switch or a write to the code since the stop
  // changes the text.
  const DisassembledInstruction instruction = DisassembleAt(stop.instruction, symbols);
  // An interrupt's push has no instruction to show, only the PC at the stop.
  const std::string by = stop.byInterrupt
                             ? std::string(" by the interrupt's push at ") + Named(stop.pc, symbols)
                             : " by " + Named(stop.instruction, symbols) + " " + instruction.text;
  // Id 0 stands for no breakpoint and adds nothing.
  const std::string id = stop.breakpointId != 0
                             ? " (breakpoint " + std::to_string(stop.breakpointId) + ")"
                             : std::string();
  switch (stop.reason) {
    case StopReason::Breakpoint:
      return "breakpoint " + std::to_string(stop.breakpointId) + " at " + Named(stop.pc, symbols) +
             ": " + instruction.text;
    case StopReason::StepEnded:
      return "step ended at " + Named(stop.pc, symbols) + ": " + instruction.text;
    case StopReason::MemoryRead:
      return "memory read of " + Hex2(stop.value) + " from " + Named(stop.address, symbols) + by +
             id;
    case StopReason::MemoryWrite:
      return "memory write of " + Hex2(stop.value) + " to " + Named(stop.address, symbols) + by +
             id;
    case StopReason::PortRead:
      // The stop keeps ports in its 16-bit address field; the cast brings back the two-digit form.
      return "input of " + Hex2(stop.value) + " from port " + Hex2(uint8_t(stop.address)) + by + id;
    case StopReason::PortWrite:
      return "output of " + Hex2(stop.value) + " to port " + Hex2(uint8_t(stop.address)) + by + id;
    // Plain hex, since symbols name CPU addresses and this one lies in VRAM.
    case StopReason::VramWrite:
      return "VRAM write of " + Hex2(stop.value) + " to " + Hex4(stop.address) + by + id;
    case StopReason::VdpRegisterWrite:
      return "VDP register " + std::to_string(stop.address) + " set to " + Hex2(stop.value) + by +
             id;
    case StopReason::LostVramAccess: return "lost VRAM access at " + Hex4(stop.address) + by + id;
    case StopReason::InvalidInstruction:
      return "invalid instruction at " + Named(stop.instruction, symbols) + ": " +
             instruction.text + id;
    // These have no address or instruction to tell of, so the reason's name is the whole
    // description.
    case StopReason::FrameEnded:
    case StopReason::SliceEnded: break;
  }
  return StopReasonName(stop.reason);
}
