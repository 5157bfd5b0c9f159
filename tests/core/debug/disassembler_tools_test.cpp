// SPDX-License-Identifier: MIT
// The disassembler over every opcode of the five tables, against two judges that are not
// its own tables: Debian's z80asm, which must assemble each line it writes back into the
// bytes it read, and this project's CPU, whose PC after one step gives the length.
//
// Every opcode is taken twice, with operand bytes 05 80 12 and FB 34 12 (a positive and a
// negative displacement and relative jump; $8005 and $34FB as words). The comparison with
// z80asm leaves out, each for its reason:
// - SLL, which z80asm 1.8 takes only as SLI;
// - IN (C), which it takes only as IN F,(C);
// - the arithmetic and logic operations on an index half (ADD A,IXH), for which z80asm
//   writes the other half: it is given the other half's name;
// - the DD CB forms that also store to a register: z80asm ignores the register (and the
//   BIT forms with one in bits 2-0 have none to write), so they are compared with the
//   plain (IX+d) form's bytes and their register field apart;
// - the ED mirrors of NEG, RETN and IM, which z80asm writes as the canonical opcode;
// - ED 63 and ED 6B, LD (nn),HL and LD HL,(nn), which it writes as the shorter 22 and 2A
//   (a DB after them keeps the later lines at their addresses);
// - the index-half forms it does not take at all (kNotTaken), checked against that table
//   and given to it as DB.
// The comparison with the CPU leaves out what does not end after the instruction: the
// unconditional jumps, calls, returns and restarts, HALT and the repeating block
// instructions; a conditional one runs with its condition false. The CPU traps the
// index-half forms as two-byte sequences, so for LD IXH,n and its kin (kCpuSkipsOperand)
// it goes on at n.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/debug/disassembler.h"
#include "core/z80/z80_tables.h"
#include "tests/core/z80/cpu_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint16_t kOrigin = 0x8000;
constexpr const char* kRegisterNames[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};

// One window of four bytes for every opcode of every table.
std::vector<std::array<uint8_t, 4>> EveryOpcode() {
  constexpr std::array<std::array<uint8_t, 3>, 2> kOperands = {
      {{0x05, 0x80, 0x12}, {0xFB, 0x34, 0x12}}};
  std::vector<std::array<uint8_t, 4>> windows;
  for (const auto& [a, b, c] : kOperands) {
    for (int code = 0; code < 256; ++code) {
      const auto op = static_cast<uint8_t>(code);
      if (op != 0xCB && op != 0xED && op != 0xDD && op != 0xFD) windows.push_back({op, a, b, c});
      windows.push_back({0xCB, op, a, b});
      windows.push_back({0xED, op, a, b});
      for (const uint8_t prefix : {uint8_t{0xDD}, uint8_t{0xFD}}) {
        if (op != 0xCB) windows.push_back({prefix, op, a, b});
        windows.push_back({prefix, 0xCB, a, op});
      }
    }
  }
  return windows;
}

// "DB $DD,$24"
std::string DataLine(const std::vector<uint8_t>& bytes) {
  std::string line = "DB ";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char byte[5];
    std::snprintf(byte, sizeof byte, "%s$%02X", i == 0 ? "" : ",", bytes[i]);
    line += byte;
  }
  return line;
}

std::vector<uint8_t> BytesOf(const DisassembledInstruction& instruction) {
  return {instruction.bytes.begin(), instruction.bytes.begin() + instruction.length};
}

// z80asm 1.8 refuses these: it has no INC or DEC of an index half, and reads IXH after
// LD A, as a label.
const std::map<std::string, std::vector<uint8_t>> kNotTaken = {
    {"INC IXH", {0xDD, 0x24}},  {"DEC IXH", {0xDD, 0x25}},  {"INC IXL", {0xDD, 0x2C}},
    {"DEC IXL", {0xDD, 0x2D}},  {"INC IYH", {0xFD, 0x24}},  {"DEC IYH", {0xFD, 0x25}},
    {"INC IYL", {0xFD, 0x2C}},  {"DEC IYL", {0xFD, 0x2D}},  {"LD A,IXH", {0xDD, 0x7C}},
    {"LD A,IXL", {0xDD, 0x7D}}, {"LD A,IYH", {0xFD, 0x7C}}, {"LD A,IYL", {0xFD, 0x7D}},
};

// The ED mirrors and the opcode z80asm writes for their text.
const std::map<uint8_t, uint8_t> kEdMirrors = {
    {0x4C, 0x44}, {0x54, 0x44}, {0x5C, 0x44}, {0x64, 0x44}, {0x6C, 0x44}, {0x74, 0x44},
    {0x7C, 0x44}, {0x55, 0x45}, {0x5D, 0x45}, {0x65, 0x45}, {0x6D, 0x45}, {0x75, 0x45},
    {0x7D, 0x45}, {0x4E, 0x46}, {0x66, 0x46}, {0x6E, 0x46}, {0x76, 0x56}, {0x7E, 0x5E},
};

struct AssemblerCheck {
  std::string source;
  std::vector<uint8_t> expected;
  std::string listing;  // the disassembly, for a failure's message
};

// What z80asm is given for an instruction and the bytes it must give back (see the top).
AssemblerCheck ForAssembler(const DisassembledInstruction& instruction) {
  AssemblerCheck check{instruction.text, BytesOf(instruction), FormatListingLine(instruction)};
  const auto& bytes = instruction.bytes;
  const bool indexCb = (bytes[0] == 0xDD || bytes[0] == 0xFD) && bytes[1] == 0xCB;
  if (indexCb && (bytes[3] & 7) != 6) {
    const bool bit = (bytes[3] >> 6) == 1;
    const std::string suffix = std::string(",") + kRegisterNames[bytes[3] & 7];
    const size_t cut = check.source.size() - suffix.size();
    // The stored register is the one bits 2-0 name; BIT stores nothing.
    if (!bit) {
      EXPECT_EQ(check.source.substr(cut), suffix) << check.listing;
      check.source.resize(cut);
    }
    check.expected[3] = static_cast<uint8_t>((bytes[3] & ~7) | 6);
  }
  if (check.source.rfind("SLL", 0) == 0) check.source.replace(0, 3, "SLI");
  // An arithmetic or logic operation on an index half: z80asm swaps the halves.
  const bool arithmetic = (bytes[0] == 0xDD || bytes[0] == 0xFD) && (bytes[1] >> 6) == 2;
  if (arithmetic && ((bytes[1] & 7) == 4 || (bytes[1] & 7) == 5)) {
    char& half = check.source.back();
    half = half == 'H' ? 'L' : 'H';
  }
  if (check.source == "IN (C)") check.source = "IN F,(C)";
  if (bytes[0] == 0xED) {
    if (const auto mirror = kEdMirrors.find(bytes[1]); mirror != kEdMirrors.end()) {
      check.expected[1] = mirror->second;
    }
    if (bytes[1] == 0x63 || bytes[1] == 0x6B) {
      check.source += "\n\tDB $00";
      check.expected = {static_cast<uint8_t>(bytes[1] == 0x63 ? 0x22 : 0x2A), bytes[2], bytes[3],
                        0x00};
    }
  }
  return check;
}

// Assembles the lines at kOrigin; the bytes, or a failure with z80asm's messages.
std::vector<uint8_t> Assemble(const std::vector<std::string>& lines) {
  TempDir dir("zw-disassembler");
  std::string source = "\torg $8000\n";
  for (const std::string& line : lines) source += "\t" + line + "\n";
  dir.Write("all.asm", source);
  const std::string command = std::string(ZW_Z80ASM) + " -o " + (dir / "all.bin") + " " +
                              (dir / "all.asm") + " > " + (dir / "errors.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadFile(dir / "errors.txt");
  const std::string binary = ReadFile(dir / "all.bin");
  return {binary.begin(), binary.end()};
}

TEST(DisassemblerAgainstZ80asm, EveryLineAssemblesBackToItsBytes) {
  const Disassembler disassembler;
  std::vector<AssemblerCheck> checks;
  std::map<std::string, int> notTakenSeen;
  uint16_t address = kOrigin;
  for (const auto& window : EveryOpcode()) {
    const DisassembledInstruction instruction = disassembler.Disassemble(window, address);
    ASSERT_GT(instruction.length, 0);
    address = static_cast<uint16_t>(address + instruction.length);
    if (const auto row = kNotTaken.find(instruction.text); row != kNotTaken.end()) {
      EXPECT_EQ(BytesOf(instruction), row->second) << instruction.text;
      EXPECT_EQ(instruction.form, InstructionForm::kUndocumented) << instruction.text;
      ++notTakenSeen[instruction.text];
      checks.push_back({DataLine(row->second), row->second, FormatListingLine(instruction)});
      continue;
    }
    checks.push_back(ForAssembler(instruction));
  }
  EXPECT_EQ(notTakenSeen.size(), kNotTaken.size());

  std::vector<std::string> lines;
  std::vector<uint8_t> expected;
  for (const AssemblerCheck& check : checks) {
    lines.push_back(check.source);
    expected.insert(expected.end(), check.expected.begin(), check.expected.end());
  }
  const std::vector<uint8_t> assembled = Assemble(lines);
  if (assembled == expected) return;
  // The lines whose bytes differ (up to a screenful).
  size_t offset = 0;
  int reported = 0;
  for (const AssemblerCheck& check : checks) {
    const auto from = static_cast<ptrdiff_t>(std::min(offset, assembled.size()));
    const auto to =
        static_cast<ptrdiff_t>(std::min(offset + check.expected.size(), assembled.size()));
    const std::vector<uint8_t> got(assembled.begin() + from, assembled.begin() + to);
    if (got != check.expected && reported++ < 20) {
      ADD_FAILURE() << check.listing << ": z80asm made " << testing::PrintToString(got) << " of `"
                    << check.source << "`";
    }
    offset += check.expected.size();
  }
  EXPECT_EQ(assembled.size(), expected.size());
}

// The flag that makes a condition false: NZ and Z test Z, NC and C test C, PO and PE test
// P/V, P and M test S; the even one of each pair is false with its flag set.
uint8_t FlagsForFalse(const std::string& condition) {
  static const std::map<std::string, uint8_t> kFalseWith = {
      {"NZ", Z80Cpu::kFlagZ},  {"Z", 0},  {"NC", Z80Cpu::kFlagC}, {"C", 0},
      {"PO", Z80Cpu::kFlagPV}, {"PE", 0}, {"P", Z80Cpu::kFlagS},  {"M", 0}};
  const auto found = kFalseWith.find(condition);
  EXPECT_NE(found, kFalseWith.end()) << condition;
  return found == kFalseWith.end() ? 0 : found->second;
}

TEST(DisassemblerAgainstCpu, LengthsAreTheCpus) {
  // The CPU traps these as DD/FD and the opcode; real silicon reads n after them.
  const std::vector<std::vector<uint8_t>> kCpuSkipsOperand = {
      {0xDD, 0x26}, {0xDD, 0x2E}, {0xFD, 0x26}, {0xFD, 0x2E}};
  const Disassembler disassembler;
  z80test::TestCpu rig;
  int compared = 0;
  for (const auto& window : EveryOpcode()) {
    const DisassembledInstruction instruction = disassembler.Disassemble(window, kOrigin);
    const std::string& text = instruction.text;
    const std::string mnemonic = text.substr(0, text.find(' '));
    const bool conditional = text.find(',') != std::string::npos ||
                             (mnemonic == "RET" && text != "RET") || mnemonic == "DJNZ";
    const bool repeating = mnemonic.size() == 4 && mnemonic.back() == 'R' &&
                           (mnemonic.rfind("LD", 0) == 0 || mnemonic.rfind("CP", 0) == 0 ||
                            mnemonic.rfind("IN", 0) == 0 || mnemonic.rfind("OT", 0) == 0);
    const bool jumps = mnemonic == "JP" || mnemonic == "JR" || mnemonic == "CALL" ||
                       mnemonic == "RET" || mnemonic == "DJNZ";
    if ((jumps && !conditional) || text.rfind("JP (", 0) == 0 || mnemonic == "RST" ||
        mnemonic == "RETI" || mnemonic == "RETN" || mnemonic == "HALT" || repeating) {
      continue;
    }

    rig.cpu.Reset();
    rig.traps.clear();
    rig.Load(kOrigin, {window[0], window[1], window[2], window[3], 0, 0, 0, 0});
    rig.cpu.regs.pc = kOrigin;
    rig.cpu.regs.bc.w = 0x0101;  // DJNZ falls through
    if (jumps && mnemonic != "DJNZ") {
      const size_t space = text.find(' ');
      const size_t comma = text.find(',');
      rig.cpu.regs.af.b.l = FlagsForFalse(text.substr(space + 1, comma - space - 1));
    }
    rig.cpu.Step();
    const int cpuLength = static_cast<uint16_t>(rig.cpu.regs.pc - kOrigin);
    const bool trapped = !rig.traps.empty();
    const std::string listing = FormatListingLine(instruction);
    const std::vector<uint8_t> opcode(window.begin(), window.begin() + 2);
    if (std::find(kCpuSkipsOperand.begin(), kCpuSkipsOperand.end(), opcode) !=
        kCpuSkipsOperand.end()) {
      EXPECT_EQ(instruction.length, 3) << listing;
      EXPECT_EQ(cpuLength, 2) << listing;
      EXPECT_TRUE(trapped) << listing;
      continue;
    }
    EXPECT_EQ(cpuLength, instruction.length) << listing;
    // Data is what the CPU refuses, and a documented instruction it runs.
    if (instruction.form == InstructionForm::kData) {
      EXPECT_TRUE(trapped) << listing;
    } else if (instruction.form == InstructionForm::kDocumented) {
      EXPECT_FALSE(trapped) << listing;
    }
    ++compared;
  }
  EXPECT_GT(compared, 3000);
}

}  // namespace

// The CPU finds the instruction behind a data access by its length (PC is past it): its
// lengths agree with the disassembler's for every form that runs.
TEST(InstructionLengths, TheCpuTablesAgreeWithTheDisassembler) {
  const Disassembler disassembler;
  const auto lengthOf = [&](std::vector<uint8_t> bytes) {
    bytes.resize(4, 0x00);
    return disassembler.Disassemble(std::span<const uint8_t>(bytes), 0x8000);
  };
  for (int op = 0; op < 256; ++op) {
    const auto code = static_cast<uint8_t>(op);
    if (code == 0xCB || code == 0xDD || code == 0xED || code == 0xFD) continue;
    EXPECT_EQ(z80::MainLength(code), lengthOf({code}).length) << std::hex << op;
    const DisassembledInstruction ed = lengthOf({0xED, code});
    if (ed.form != InstructionForm::kData) {
      EXPECT_EQ(z80::EdLength(code), ed.length) << op;
    }
    EXPECT_EQ(z80::kCbLength, lengthOf({0xCB, code}).length) << op;
    EXPECT_EQ(z80::kIndexCbLength, lengthOf({0xDD, 0xCB, 0x05, code}).length) << op;
    const DisassembledInstruction ix = lengthOf({0xDD, code});
    if (ix.form == InstructionForm::kDocumented) {
      EXPECT_EQ(z80::IndexLength(code), ix.length) << op;
    }
  }
}
