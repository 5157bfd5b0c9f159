// SPDX-License-Identifier: MIT
// The runner's --trace: one line for every instruction that runs, before it runs.
//
//   CYCLE       PC    BYTES        INSTRUCTION       AF   BC   DE   HL   IX   IY   SP   FLAGS
//          0  0000  31 00 74     LD SP,$7400       AF=0000 BC=0000 ... SP=F000 F=......
//
// CYCLE counts the CPU's cycles since the run began (the instruction's first), in 64 bits.
// The listing part is core/debug's line (with the symbols' names), padded to a column;
// FLAGS are S Z H P N C, a letter set and '.' clear (bits 5 and 3 are not kept).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/debug/disassembler.h"
#include "core/debug/machine_debugger.h"

class ConsoleMachine;

class TraceWriter final : public InstructionTracer {
 public:
  // `symbols` may be null; it and the machine outlive the writer.
  TraceWriter(ConsoleMachine& machine, const SymbolTable* symbols);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // False, with the reason as a clause, when the file cannot be created.
  bool Open(const std::string& path, std::string* problem);
  // False when a write failed (the disk full); the file is closed either way.
  bool Close();

  void BeforeInstruction(uint16_t address) override;

  // The line for the instruction at `address` with the registers as they are, `cycle`
  // cycles into the run.
  static std::string FormatLine(uint64_t cycle, const DisassembledInstruction& instruction,
                                const Z80Registers& regs);

 private:
  ConsoleMachine& machine;
  Disassembler disassembler;
  std::FILE* file = nullptr;
  bool failed = false;
  uint64_t cycles = 0;
  uint32_t lastCounter = 0;
};
