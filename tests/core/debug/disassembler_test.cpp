// SPDX-License-Identifier: MIT
// The disassembler's text for each shape of instruction, names from a symbol table in it,
// instructions cut off by a span's end, and the listing line. Every opcode of every table
// is checked against z80asm and the CPU in disassembler_tools_test.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/debug/disassembler.h"
#include "core/debug/symbols.h"

namespace {

// The form is checked apart from the text, since the text alone does not tell these apart: ED 44
// and ED 4C both read NEG, yet only the first is documented. Undocumented instructions still get a
// mnemonic, while data is written as a DB line of the bytes taken.
constexpr auto kDoc = InstructionForm::kDocumented;
constexpr auto kUndoc = InstructionForm::kUndocumented;
constexpr auto kData = InstructionForm::kData;

// The size of `bytes` doubles as the expected length, so a row with a byte too many or too few
// fails even when its text is right.
struct TextCase {
  std::vector<uint8_t> bytes;  // the instruction's and no more, at $8000
  const char* text;
  InstructionForm form;
};

class ShapeTest : public testing::TestWithParam<TextCase> {};

// Padding the row to eight bytes puts zeros after the instruction, so the decoder has more to read
// than it should take. A row such as DD C3 shows why: it must stop at two bytes of data, although
// C3 without the prefix is a jump with a two-byte operand.
TEST_P(ShapeTest, TextLengthAndForm) {
  const TextCase& c = GetParam();
  std::vector<uint8_t> memory = c.bytes;
  memory.resize(8, 0x00);  // what follows must not be taken in
  const DisassembledInstruction got = Disassembler().Disassemble(memory, 0x8000);
  EXPECT_EQ(got.text, c.text);
  EXPECT_EQ(got.form, c.form) << c.text;
  // This has to stop the test on a mismatch, because the next line uses the length to form an
  // iterator into the byte array.
  ASSERT_EQ(got.length, c.bytes.size()) << c.text;
  // Only the first `length` entries of the byte array belong to the instruction, so the comparison
  // leaves out the rest.
  EXPECT_EQ(std::vector<uint8_t>(got.bytes.begin(), got.bytes.begin() + got.length), c.bytes);
  EXPECT_EQ(got.address, 0x8000);
}

// Relative jumps print their target, counted from the address after the instruction: 18 FE at
// $8000 is $8002 - 2 = $8000, and 10 80 is $8002 - 128 = $7F82. Index displacements print as a
// sign and a magnitude, so FB is -$05 and 80 is -$80. With an (IX+d) operand H and L keep their
// names, as in DD 66; without one they become the index halves, as in DD 44. In DD CB rows the
// last byte's low three bits name the register also stored to, with 6 meaning none; BIT shows
// none.
INSTANTIATE_TEST_SUITE_P(
    Tables, ShapeTest,
    testing::Values(
        // Unprefixed
        TextCase{{0x00}, "NOP", kDoc}, TextCase{{0x08}, "EX AF,AF'", kDoc},
        TextCase{{0x76}, "HALT", kDoc}, TextCase{{0xC2, 0x24, 0x80}, "JP NZ,$8024", kDoc},
        TextCase{{0xFF}, "RST $38", kDoc}, TextCase{{0xC7}, "RST $00", kDoc},
        TextCase{{0xDB, 0xFC}, "IN A,($FC)", kDoc}, TextCase{{0xD3, 0xBE}, "OUT ($BE),A", kDoc},
        TextCase{{0x18, 0xFE}, "JR $8000", kDoc}, TextCase{{0x10, 0x80}, "DJNZ $7F82", kDoc},
        TextCase{{0x38, 0x7F}, "JR C,$8081", kDoc},
        TextCase{{0x22, 0x34, 0x12}, "LD ($1234),HL", kDoc},
        TextCase{{0x3A, 0x00, 0x70}, "LD A,($7000)", kDoc},
        TextCase{{0x36, 0x5A}, "LD (HL),$5A", kDoc}, TextCase{{0x9E}, "SBC A,(HL)", kDoc},
        TextCase{{0xE6, 0x0F}, "AND $0F", kDoc}, TextCase{{0xF1}, "POP AF", kDoc},
        TextCase{{0xEB}, "EX DE,HL", kDoc}, TextCase{{0xE9}, "JP (HL)", kDoc},
        // CB
        TextCase{{0xCB, 0x06}, "RLC (HL)", kDoc}, TextCase{{0xCB, 0x7F}, "BIT 7,A", kDoc},
        TextCase{{0xCB, 0x30}, "SLL B", kUndoc}, TextCase{{0xCB, 0xFE}, "SET 7,(HL)", kDoc},
        // ED: documented, the undocumented forms and mirrors, and invalid bytes as data
        TextCase{{0xED, 0x43, 0x34, 0x12}, "LD ($1234),BC", kDoc},
        TextCase{{0xED, 0x63, 0x34, 0x12}, "LD ($1234),HL", kDoc},
        TextCase{{0xED, 0x7A}, "ADC HL,SP", kDoc}, TextCase{{0xED, 0x5F}, "LD A,R", kDoc},
        TextCase{{0xED, 0xB0}, "LDIR", kDoc}, TextCase{{0xED, 0xBB}, "OTDR", kDoc},
        TextCase{{0xED, 0x44}, "NEG", kDoc}, TextCase{{0xED, 0x4C}, "NEG", kUndoc},
        TextCase{{0xED, 0x4D}, "RETI", kDoc}, TextCase{{0xED, 0x55}, "RETN", kUndoc},
        TextCase{{0xED, 0x5E}, "IM 2", kDoc}, TextCase{{0xED, 0x76}, "IM 1", kUndoc},
        TextCase{{0xED, 0x70}, "IN (C)", kUndoc}, TextCase{{0xED, 0x71}, "OUT (C),0", kUndoc},
        TextCase{{0xED, 0x00}, "DB $ED,$00", kData}, TextCase{{0xED, 0x77}, "DB $ED,$77", kData},
        TextCase{{0xED, 0xA4}, "DB $ED,$A4", kData}, TextCase{{0xED, 0xFF}, "DB $ED,$FF", kData},
        // DD/FD: IX and IY in HL's place, their halves, and a prefix that changes nothing
        TextCase{{0xDD, 0x7E, 0x05}, "LD A,(IX+$05)", kDoc},
        TextCase{{0xFD, 0x77, 0x80}, "LD (IY-$80),A", kDoc},
        TextCase{{0xDD, 0x66, 0xFF}, "LD H,(IX-$01)", kDoc},
        TextCase{{0xDD, 0x74, 0x00}, "LD (IX+$00),H", kDoc},
        TextCase{{0xDD, 0x36, 0xFB, 0x12}, "LD (IX-$05),$12", kDoc},
        TextCase{{0xFD, 0x34, 0x7F}, "INC (IY+$7F)", kDoc},
        TextCase{{0xDD, 0x29}, "ADD IX,IX", kDoc}, TextCase{{0xFD, 0x09}, "ADD IY,BC", kDoc},
        TextCase{{0xDD, 0x21, 0x34, 0x12}, "LD IX,$1234", kDoc},
        TextCase{{0xFD, 0x2A, 0x34, 0x12}, "LD IY,($1234)", kDoc},
        TextCase{{0xDD, 0xE9}, "JP (IX)", kDoc}, TextCase{{0xFD, 0xF9}, "LD SP,IY", kDoc},
        TextCase{{0xDD, 0xE3}, "EX (SP),IX", kDoc}, TextCase{{0xFD, 0xE5}, "PUSH IY", kDoc},
        TextCase{{0xDD, 0x44}, "LD B,IXH", kUndoc}, TextCase{{0xFD, 0x6C}, "LD IYL,IYH", kUndoc},
        TextCase{{0xDD, 0x26, 0x05}, "LD IXH,$05", kUndoc},
        TextCase{{0xFD, 0x2D}, "DEC IYL", kUndoc}, TextCase{{0xDD, 0xBC}, "CP IXH", kUndoc},
        TextCase{{0xDD, 0x00}, "DB $DD,$00", kData}, TextCase{{0xDD, 0x01}, "DB $DD,$01", kData},
        TextCase{{0xFD, 0x76}, "DB $FD,$76", kData}, TextCase{{0xDD, 0xEB}, "DB $DD,$EB", kData},
        TextCase{{0xDD, 0xDD}, "DB $DD,$DD", kData}, TextCase{{0xFD, 0xED}, "DB $FD,$ED", kData},
        TextCase{{0xDD, 0xC3}, "DB $DD,$C3", kData},
        // DD CB / FD CB: the displacement before the operation
        TextCase{{0xDD, 0xCB, 0x05, 0x06}, "RLC (IX+$05)", kDoc},
        TextCase{{0xFD, 0xCB, 0xFB, 0x46}, "BIT 0,(IY-$05)", kDoc},
        TextCase{{0xDD, 0xCB, 0x05, 0x00}, "RLC (IX+$05),B", kUndoc},
        TextCase{{0xFD, 0xCB, 0x80, 0xC7}, "SET 0,(IY-$80),A", kUndoc},
        TextCase{{0xDD, 0xCB, 0x05, 0x41}, "BIT 0,(IX+$05)", kUndoc},
        TextCase{{0xDD, 0xCB, 0x05, 0x36}, "SLL (IX+$05)", kUndoc},
        TextCase{{0xDD, 0xCB, 0x05, 0x35}, "SLL (IX+$05),L", kUndoc}));

struct NamedCase {
  std::vector<uint8_t> bytes;  // at $8000
  // Lets a 16-bit immediate such as the one in LD HL,nn be shown by name; addresses in jumps,
  // calls and memory operands are named without it.
  bool nameImmediates;
  // Adds the number after the name as a trailing comment. An operand that has no name gets no
  // comment, as the JP $8025 row shows.
  bool addressWithName;
  const char* text;
};

class NamedOperandTest : public testing::TestWithParam<NamedCase> {};

// Address $8024 is given two names and the rows expect the first one added. The name at $0038 is a
// decoy: RST $38, port $38 and the 8-bit immediate $38 must all stay numbers even with immediates
// named.
TEST_P(NamedOperandTest, NamesReplaceAddresses) {
  SymbolTable symbols;
  symbols.Add(0x8024, "main");
  symbols.Add(0x8024, "main_alias");
  symbols.Add(0x7000, "score");
  symbols.Add(0x1234, "table");
  symbols.Add(0x0038, "irq");
  const NamedCase& c = GetParam();
  // The disassembler is handed a pointer to the table, so the table is declared first and outlives
  // it.
  const Disassembler disassembler({&symbols, c.nameImmediates, c.addressWithName});
  EXPECT_EQ(disassembler.Disassemble(c.bytes, 0x8000).text, c.text);
}

// Relative jumps are looked up by their computed target, not their operand byte: 20 22 at $8000
// goes to $8002 + $22 = $8024, which is main.
INSTANTIATE_TEST_SUITE_P(
    Operands, NamedOperandTest,
    testing::Values(NamedCase{{0xC3, 0x24, 0x80}, false, false, "JP main"},
                    NamedCase{{0xCC, 0x24, 0x80}, false, false, "CALL Z,main"},
                    NamedCase{{0x20, 0x22}, false, false, "JR NZ,main"},
                    NamedCase{{0x10, 0x22}, false, false, "DJNZ main"},
                    NamedCase{{0x3A, 0x00, 0x70}, false, false, "LD A,(score)"},
                    NamedCase{{0x22, 0x00, 0x70}, false, false, "LD (score),HL"},
                    NamedCase{{0xED, 0x5B, 0x00, 0x70}, false, false, "LD DE,(score)"},
                    NamedCase{{0xDD, 0x22, 0x00, 0x70}, false, false, "LD (score),IX"},
                    NamedCase{{0xC3, 0x25, 0x80}, false, true, "JP $8025"},
                    NamedCase{{0xC3, 0x24, 0x80}, false, true, "JP main  ; $8024"},
                    // Immediates only when asked; ports, RST and displacements never.
                    NamedCase{{0x21, 0x34, 0x12}, false, false, "LD HL,$1234"},
                    NamedCase{{0x21, 0x34, 0x12}, true, false, "LD HL,table"},
                    NamedCase{{0xFD, 0x21, 0x34, 0x12}, true, true, "LD IY,table  ; $1234"},
                    NamedCase{{0xFF}, true, false, "RST $38"},
                    NamedCase{{0xDB, 0x38}, true, false, "IN A,($38)"},
                    NamedCase{{0x3E, 0x38}, true, false, "LD A,$38"}));

// DD 21 needs two operand bytes and only one is there, so the three bytes that remain come back
// together as one DB line instead of a guess at the missing byte.
TEST(DisassemblerSpan, AnInstructionCutOffIsData) {
  const Disassembler disassembler;
  const std::vector<uint8_t> cut = {0xDD, 0x21, 0x34};
  DisassembledInstruction got = disassembler.Disassemble(cut, 0x8000);
  EXPECT_EQ(got.text, "DB $DD,$21,$34");
  EXPECT_EQ(got.length, 3);
  EXPECT_EQ(got.form, kData);

  // DD 01 is two bytes to the CPU whatever follows, so two bytes are enough.
  const std::vector<uint8_t> prefix = {0xDD, 0x01};
  // The result is data here too, but not because of the span's end: DD 01 is complete at two
  // bytes.
  got = disassembler.Disassemble(prefix, 0x8000);
  EXPECT_EQ(got.text, "DB $DD,$01");
  EXPECT_EQ(got.length, 2);

  // An empty span gives length 0, so a loop that advances by the length must check for it or it
  // will not move on.
  got = disassembler.Disassemble(std::span<const uint8_t>(), 0x8000);
  EXPECT_EQ(got.length, 0);
  EXPECT_EQ(got.form, kData);
}

// The instruction starts on the last address, so its operand has to come from $0000 and $0001. The
// 16-bit address also keeps each index inside the 64K array.
TEST(DisassemblerReader, ReadsWrapAt64K) {
  std::array<uint8_t, 0x10000> memory{};
  memory[0xFFFF] = 0xC3;
  memory[0x0000] = 0x00;
  memory[0x0001] = 0x80;
  std::vector<uint16_t> reads;
  // Recording each address lets the test see the reads themselves, not just the decoded result.
  const DisassembledInstruction got = Disassembler().Disassemble(0xFFFF, [&](uint16_t address) {
    reads.push_back(address);
    return memory[address];
  });
  EXPECT_EQ(got.text, "JP $8000");
  EXPECT_EQ(got.length, 3);
  // Exact equality means one read per byte, in ascending order, and none past the instruction's
  // end, which matters when a reader has side effects.
  EXPECT_EQ(reads, (std::vector<uint16_t>{0xFFFF, 0x0000, 0x0001}));
}

// The byte column is padded to the width of four bytes, the longest instruction here, plus two
// spaces. The text therefore starts at the same column, 19 characters in, whether one, three or
// four bytes come before it.
TEST(DisassemblerListing, AddressBytesAndText) {
  const Disassembler disassembler;
  const std::vector<uint8_t> load = {0xDD, 0x7E, 0x05};
  EXPECT_EQ(FormatListingLine(disassembler.Disassemble(load, 0x8024)),
            "8024  DD 7E 05     LD A,(IX+$05)");
  const std::vector<uint8_t> rotate = {0xDD, 0xCB, 0x05, 0x06};
  EXPECT_EQ(FormatListingLine(disassembler.Disassemble(rotate, 0x0000)),
            "0000  DD CB 05 06  RLC (IX+$05)");
  // The shortest instruction needs the most padding: two digits and eleven spaces fill the same 13
  // characters as four bytes and two spaces.
  const std::vector<uint8_t> nop = {0x00};
  EXPECT_EQ(FormatListingLine(disassembler.Disassemble(nop, 0xFFFF)), "FFFF  00           NOP");
}

}  // namespace
