// SPDX-License-Identifier: MIT
// A Z80 disassembler for the debugger, the runner's trace and the tests: one instruction at a
// time, in Zilog's syntax, with every number as `$` and upper-case hex ($05, $8024).
//
// All five opcode tables are decoded, the undocumented forms of a real Z80 included: the
// index halves (LD B,IXH), SLL, the DD CB forms that also store to a register
// (RLC (IX+$05),B), the ED mirrors of NEG, RETN and IM, IN (C) and OUT (C),0. Those are
// marked undocumented, since this project's CPU traps most of them (the index-half forms
// after the prefix and opcode, so that after LD IXH,n it goes on at n). What the CPU
// treats as an invalid sequence is shown as data, with as many bytes as the CPU counts in
// it: DB $ED,$00 for an ED byte no instruction has, DB $DD,$00 for a DD or FD before an
// opcode that uses neither HL nor its halves (the CPU reports the pair as one invalid
// sequence and goes on after it). Relative jumps show their target. With a symbol table,
// jump and call targets and memory operands that have a name show it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class SymbolTable;

enum class InstructionForm : uint8_t {
  kDocumented,
  // What a real Z80 does with the bytes, outside Zilog's manual.
  kUndocumented,
  // Bytes the CPU takes as an invalid sequence, or cut off by the end of a span: DB.
  kData,
};

struct DisassembledInstruction {
  uint16_t address = 0;
  // 1 to 4; 0 only for an empty span.
  uint8_t length = 0;
  std::array<uint8_t, 4> bytes{};
  std::string text;
  InstructionForm form = InstructionForm::kDocumented;
};

struct DisassemblyOptions {
  // Names for addresses; none when null. The table must outlive the disassembler.
  const SymbolTable* symbols = nullptr;
  // Also name 16-bit immediates (LD HL,message); off because label lists name constants
  // too, and LD BC,$0000 would become LD BC,SOME_FLAG.
  bool nameImmediates = false;
  // Follow a named operand with its address as a comment: "JP main  ; $8024".
  bool addressWithName = false;
};

// Reads one byte at an address, as the CPU would see it but without side effects (no bank
// switch on a read of a bank register's address): the disassembler reads up to four bytes
// past the instruction's start, wrapping at 64 KB.
using ByteReader = std::function<uint8_t(uint16_t address)>;

class Disassembler {
 public:
  explicit Disassembler(DisassemblyOptions options = {}) : options(options) {}

  // The instruction at `address`.
  DisassembledInstruction Disassemble(uint16_t address, const ByteReader& read) const;
  // The instruction at the start of `bytes`, which lie at `address`. One that would run past
  // the end of the span is shown as the data that is there.
  DisassembledInstruction Disassemble(std::span<const uint8_t> bytes, uint16_t address) const;

 private:
  DisassemblyOptions options;
};

// One line of a listing or trace: the address, the bytes in a column wide enough for four,
// and the text ("8024  DD 7E 05     LD A,(IX+$05)").
std::string FormatListingLine(const DisassembledInstruction& instruction);
