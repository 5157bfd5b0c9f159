// SPDX-License-Identifier: MIT
#include "frontends/headless/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "core/machine/console_machine.h"

namespace {

// The listing part padded so that instructions of up to 25 characters keep the registers in
// one column.
constexpr size_t kListingColumn = 56;

// A function because the disassembler is built in the constructor's initialiser list, where its
// options must already be complete.
DisassemblyOptions WithSymbols(const SymbolTable* symbols) {
  DisassemblyOptions options;
  options.symbols = symbols;
  return options;
}

}  // namespace

TraceWriter::TraceWriter(ConsoleMachine& machine, const SymbolTable* symbols)
    : machine(machine), disassembler(WithSymbols(symbols)) {}

TraceWriter::~TraceWriter() {
  Close();
}

bool TraceWriter::Open(const std::string& path, std::string* problem) {
  file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    *problem = std::string("it cannot be created: ") + std::strerror(errno);
    return false;
  }
  // The CPU's counter may already be running, so its value now becomes the zero of the trace's
  // cycle column.
  lastCounter = machine.GetCpu().GetCycleCounter();
  cycles = 0;
  return true;
}

bool TraceWriter::Close() {
  // A second call, such as the destructor's after an explicit Close, finds no file and repeats the
  // earlier result.
  if (file == nullptr) return !failed;
  // The error flag must be read before fclose ends the stream; fclose can fail too, when it
  // flushes the last buffered lines.
  if (std::ferror(file) != 0) failed = true;
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  return !failed;
}

std::string TraceWriter::FormatLine(uint64_t cycle, const DisassembledInstruction& instruction,
                                    const Z80Registers& regs) {
  char head[24];
  std::snprintf(head, sizeof head, "%10llu  ", static_cast<unsigned long long>(cycle));
  std::string line = head + FormatListingLine(instruction);
  // Pads only: a longer listing is kept whole and pushes the registers right.
  if (line.size() < kListingColumn) line.resize(kListingColumn, ' ');
  const uint8_t f = regs.af.b.l;
  const auto flag = [f](uint8_t bit, char letter) { return (f & bit) != 0 ? letter : '.'; };
  char registers[96];
  std::snprintf(registers, sizeof registers,
                " AF=%04X BC=%04X DE=%04X HL=%04X IX=%04X IY=%04X SP=%04X F=%c%c%c%c%c%c",
                regs.af.w, regs.bc.w, regs.de.w, regs.hl.w, regs.ix, regs.iy, regs.sp,
                flag(Z80Cpu::kFlagS, 'S'), flag(Z80Cpu::kFlagZ, 'Z'), flag(Z80Cpu::kFlagH, 'H'),
                flag(Z80Cpu::kFlagPV, 'P'), flag(Z80Cpu::kFlagN, 'N'), flag(Z80Cpu::kFlagC, 'C'));
  return line + registers;
}

void TraceWriter::BeforeInstruction(uint16_t address) {
  if (file == nullptr) return;
  Z80Cpu& cpu = machine.GetCpu();
  const uint32_t counter = cpu.GetCycleCounter();
  // Adds what has passed since the previous line: from 1000 to 1004 adds 4.
  cycles += counter - lastCounter;
  lastCounter = counter;
  const ConsoleMemory& memory = machine.GetMemoryMap();
  // Disassembled before the instruction runs, so the line shows the registers it starts with.
  const DisassembledInstruction instruction =
      disassembler.Disassemble(address, [&memory](uint16_t at) { return memory.Peek(at); });
  const std::string line = FormatLine(cycles, instruction, cpu.regs);
  // Write errors are not tested here; they stay on the stream until Close reads them.
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
}
